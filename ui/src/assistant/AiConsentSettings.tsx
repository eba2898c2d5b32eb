// Settings: the user's answer to the AI consent notice, and the way to change it. Revoking turns
// every remote AI feature off at once (completions refuse to send anything) and the voice
// advisor with them; giving consent again turns them back on.
import { useEffect, useState } from 'react';
import { appLog } from '../frame/appLog';
import type { AppConfig } from '../frame/appConfig';
import { recipientLabel, saveAiConsent } from '../frame/ConsentDialog';
import { useAiProviderStatus } from './aiProvider';

function answeredOn(timestamp: unknown): string {
  if (typeof timestamp !== 'string') return '';
  const date = new Date(timestamp);
  return Number.isNaN(date.getTime()) ? '' : ` on ${date.toLocaleDateString()}`;
}

export function AiConsentSettings({ config }: { config: AppConfig }) {
  const status = useAiProviderStatus();
  const [given, setGiven] = useState<boolean | undefined>(config.aiConsentGiven);
  const [timestamp, setTimestamp] = useState<unknown>(config.aiConsentTimestamp);
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<{ text: string; failed: boolean } | null>(null);

  useEffect(() => {
    setGiven(config.aiConsentGiven);
    setTimestamp(config.aiConsentTimestamp);
  }, [config]);

  const answer = async (consent: boolean) => {
    setSaving(true);
    setMessage(null);
    try {
      await saveAiConsent(consent, status);
      setGiven(consent);
      setTimestamp(new Date().toISOString());
      setMessage({
        text: consent ? 'Consent given. AI features are on.' : 'Consent revoked. Remote AI features are off.',
        failed: false,
      });
    } catch (error) {
      appLog.error('settings', 'saving the AI consent failed:', String(error));
      setMessage({ text: `Save failed: ${String(error)}`, failed: true });
    } finally {
      setSaving(false);
    }
  };

  return (
    <section className="settings-block" aria-labelledby="settings-ai-consent">
      <h2 id="settings-ai-consent">AI Consent</h2>
      <p data-testid="consent-state">
        {given === true &&
          `You consented${answeredOn(timestamp)} to sending redacted prompts to your AI provider (${recipientLabel(status)}).`}
        {given === false && `Remote AI is off: nothing is sent to an AI provider (declined${answeredOn(timestamp)}).`}
        {given === undefined &&
          'You have not answered the AI consent notice yet. Remote AI features stay available until you do.'}
      </p>
      <div className="save-row">
        {given !== false && (
          <button type="button" className="danger" disabled={saving} onClick={() => void answer(false)}>
            Revoke Consent
          </button>
        )}
        {given !== true && (
          <button type="button" className="primary" disabled={saving} onClick={() => void answer(true)}>
            I Consent &amp; Enable AI Features
          </button>
        )}
        {message && <span role={message.failed ? 'alert' : 'status'}>{message.text}</span>}
      </div>
    </section>
  );
}
