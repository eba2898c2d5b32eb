// The AI consent notice (IRC §7216): shown once to an onboarded user who never answered. Remote
// AI stays off until the user consents; declining also turns the voice advisor off.
import { Fragment, useState } from 'react';
import { NO_AI_PROVIDER, useAiProviderStatus, type AiProviderStatus } from '../assistant/aiProvider';
import { appLog } from './appLog';
import { setAppConfigValue } from './appConfig';
import { Modal } from './Modal';

const PROVIDER_LABELS: Record<string, string> = {
  anthropic: 'Anthropic',
  openrouter: 'OpenRouter',
  gemini: 'Google Gemini',
  'claude-cli': 'Claude CLI',
};

const RECIPIENT_NAMES = ['Anthropic', 'OpenRouter', 'Google Gemini', 'Claude CLI'];

export function providerLabel(provider: string | null | undefined): string {
  if (!provider) return RECIPIENT_NAMES.join(' / ');
  return PROVIDER_LABELS[provider] ?? provider;
}

// The recipient named to the user: the provider that would answer now, or none.
export function recipientLabel(status: AiProviderStatus | null): string {
  if (status === null) return '…';
  return status.ready && status.id ? providerLabel(status.id) : NO_AI_PROVIDER;
}

// Records the user's answer, with its time and recipient ("local-only" when declined). Declining
// also turns the voice advisor off.
export async function saveAiConsent(given: boolean, status: AiProviderStatus | null): Promise<void> {
  await setAppConfigValue('aiConsentGiven', given);
  await setAppConfigValue('aiConsentTimestamp', new Date().toISOString());
  await setAppConfigValue(
    'aiConsentProvider',
    given ? (status?.ready && status.id ? status.id : 'none') : 'local-only',
  );
  if (!given) await setAppConfigValue('voiceEnabled', false);
}

interface ConsentDialogProps {
  open: boolean;
  onClose: () => void;
}

export function ConsentDialog({ open, onClose }: ConsentDialogProps) {
  const [saving, setSaving] = useState(false);
  const status = useAiProviderStatus();
  if (!open) return null;

  const answer = async (given: boolean) => {
    setSaving(true);
    try {
      await saveAiConsent(given, status);
      onClose();
    } catch (error) {
      appLog.error('app', 'saving the AI consent failed:', String(error));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal title="Tax Return Information Disclosure & AI Consent (IRC §7216 Notice)" className="consent-dialog">
      <p className="subtitle">Review how Ombrel handles your tax data before enabling optional remote AI features.</p>
      <div className="note highlight">
        <strong>Ombrel&apos;s tax engine runs 100% locally on your machine.</strong> All federal and state tax
        calculations, schedules, and worksheets are computed on your device without sending return data to any remote
        server.
      </div>
      <p>
        Optional <strong>AI Advisor</strong>, <strong>Document Extraction</strong>, and <strong>Voice (Zeru)</strong>{' '}
        features send prompt context (with SSNs, DOBs, and bank numbers automatically redacted at the boundary) to your
        configured AI provider (
        {RECIPIENT_NAMES.map((name, index) => (
          <Fragment key={name}>
            {index === RECIPIENT_NAMES.length - 1 ? 'or ' : ''}
            <em>{name}</em>
            {index < RECIPIENT_NAMES.length - 1 ? ', ' : ''}
          </Fragment>
        ))}
        ).
      </p>
      <table className="consent-table">
        <tbody>
          <tr>
            <th scope="row">Taxpayer:</th>
            <td>You (the user preparing this return)</td>
          </tr>
          <tr>
            <th scope="row">Software:</th>
            <td>Ombrel (local desktop tax software on your device)</td>
          </tr>
          <tr>
            <th scope="row">Selected AI Recipient:</th>
            <td data-testid="consent-recipient">{recipientLabel(status)}</td>
          </tr>
          <tr>
            <th scope="row">Purpose:</th>
            <td>Tax preparation assistance and return review</td>
          </tr>
          <tr>
            <th scope="row">Boundary Redaction:</th>
            <td>SSNs/ITINs, dates of birth, and bank routing/account numbers masked before send</td>
          </tr>
        </tbody>
      </table>
      <p className="note">
        You are not required to consent to remote AI processing to prepare your return. You can change this preference
        or revoke consent at any time in Settings.
      </p>
      <div className="modal-actions">
        <button type="button" disabled={saving} onClick={() => void answer(false)}>
          Keep Local-Only (Disable Remote AI)
        </button>
        <button type="button" className="primary" disabled={saving} onClick={() => void answer(true)}>
          I Consent &amp; Enable AI Features
        </button>
      </div>
    </Modal>
  );
}
