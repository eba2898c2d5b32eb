// Settings, block 2: which AI provider powers chat, agent tasks and document parsing, its keys,
// and the voice advisor's Gemini settings. Saving writes the keys in a fixed order, then the
// provider is forgotten and chosen again so the next request uses the new settings.
import { useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { invoke } from '../bridge';
import { appLog } from '../frame/appLog';
import { setAppConfigValue, type AppConfig } from '../frame/appConfig';
import { aiProviderStatus, forgetAiProviderStatus, NO_AI_PROVIDER } from './aiProvider';

export const PROVIDER_CHOICES = [
  { value: '', label: 'Auto-detect' },
  { value: 'claude-cli', label: 'Claude Code CLI (subscription, cloud-backed)' },
  { value: 'openrouter', label: 'OpenRouter (API)' },
  { value: 'anthropic', label: 'Anthropic API (direct)' },
] as const;

export const VOICES = ['Zephyr', 'Puck', 'Charon', 'Kore', 'Fenrir', 'Aoede'] as const;
export const DEFAULT_GEMINI_MODEL = 'gemini-3.1-flash-live-preview';

export function modelPlaceholder(provider: string): string {
  switch (provider) {
    case 'claude-cli':
      return 'e.g. claude-opus-4-6';
    case 'openrouter':
      return 'e.g. anthropic/claude-opus-4';
    case 'anthropic':
      return 'e.g. claude-opus-4-6-20250514';
    default:
      return 'Leave blank for provider default';
  }
}

interface Fields {
  aiProvider: string;
  aiModel: string;
  openrouterApiKey: string;
  anthropicApiKey: string;
  geminiApiKey: string;
  geminiModel: string;
  geminiVoice: string;
}

function text(value: unknown, fallback = ''): string {
  return typeof value === 'string' ? value : fallback;
}

function fieldsFrom(config: AppConfig): Fields {
  return {
    aiProvider: text(config.aiProvider),
    aiModel: text(config.aiModel),
    openrouterApiKey: text(config.openrouterApiKey),
    anthropicApiKey: text(config.anthropicApiKey),
    geminiApiKey: text(config.geminiApiKey),
    geminiModel: text(config.geminiModel, DEFAULT_GEMINI_MODEL),
    geminiVoice: text(config.geminiVoice, 'Zephyr'),
  };
}

// A labelled control; the label names the control alone (a wrapping label would add the
// chosen option's text to a choice's name).
function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="field">
      <label htmlFor={id}>{label}</label>
      {children(id)}
    </div>
  );
}

// A hidden input for an API key; its placeholder shows how the vendor's keys begin.
interface SecretFieldProps {
  label: string;
  value: string;
  placeholder: string;
  onChange: (event: { target: { value: string } }) => void;
}

function SecretField({ label, value, placeholder, onChange }: SecretFieldProps) {
  return (
    <Field label={label}>
      {(id) => (
        <input id={id} type="password" autoComplete="off" value={value} placeholder={placeholder} onChange={onChange} />
      )}
    </Field>
  );
}

type SaveState =
  | { kind: 'idle' }
  | { kind: 'saving' }
  | { kind: 'saved' }
  | { kind: 'failed'; error: string }
  // The other settings were saved; the key store refused a key, which the host keeps for this
  // session only. The message says what to do.
  | { kind: 'keyNotStored'; error: string }
  | { kind: 'sessionOnly' };

export function AiProviderSettings({ config }: { config: AppConfig }) {
  const [fields, setFields] = useState<Fields>(() => fieldsFrom(config));
  const [save, setSave] = useState<SaveState>({ kind: 'idle' });
  const clearTimer = useRef<number | undefined>(undefined);

  useEffect(() => setFields(fieldsFrom(config)), [config]);
  useEffect(() => () => window.clearTimeout(clearTimer.current), []);

  const set = (name: keyof Fields) => (event: { target: { value: string } }) =>
    setFields((current) => ({ ...current, [name]: event.target.value }));

  const saveSettings = async () => {
    window.clearTimeout(clearTimer.current);
    setSave({ kind: 'saving' });
    try {
      // An empty provider or model removes the key; an emptied key field is saved as the
      // empty text, which deletes the stored key.
      await setAppConfigValue('aiProvider', fields.aiProvider || undefined);
      await setAppConfigValue('aiModel', fields.aiModel.trim() || undefined);
      // A key the key store refuses must not stop the other settings from being saved.
      let keyError: string | null = null;
      for (const [key, value] of [
        ['openrouterApiKey', fields.openrouterApiKey],
        ['anthropicApiKey', fields.anthropicApiKey],
        ['geminiApiKey', fields.geminiApiKey],
      ] as const) {
        try {
          await setAppConfigValue(key, value.trim());
        } catch (error) {
          keyError ??= String(error);
        }
      }
      await setAppConfigValue('geminiModel', fields.geminiModel.trim() || DEFAULT_GEMINI_MODEL);
      await setAppConfigValue('geminiVoice', fields.geminiVoice);
      await invoke('reset_ai_provider');
      forgetAiProviderStatus();
      void aiProviderStatus().then((status) =>
        status.ready
          ? appLog.info('settings', 'AI provider re-selected:', status.name ?? '')
          : appLog.warn('settings', NO_AI_PROVIDER),
      );
      if (keyError !== null) {
        setSave({ kind: 'keyNotStored', error: keyError });
        return;
      }
      setSave({ kind: 'saved' });
      clearTimer.current = window.setTimeout(() => setSave({ kind: 'idle' }), 2000);
    } catch (error) {
      setSave({ kind: 'failed', error: String(error) });
    }
  };

  const provider = fields.aiProvider;
  const showOpenRouter = provider === 'openrouter' || provider === '';
  const showAnthropic = provider === 'anthropic' || provider === '';
  return (
    <section className="settings-block" aria-labelledby="settings-ai">
      <h2 id="settings-ai">AI Provider</h2>
      <p>
        Choose which AI provider powers chat, agent tasks, and document parsing. Leave blank to use auto-detection
        (Claude CLI → OpenRouter → Anthropic).
      </p>
      <Field label="Provider">
        {(id) => (
          <select id={id} value={provider} onChange={set('aiProvider')}>
            {PROVIDER_CHOICES.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        )}
      </Field>
      <Field label="Model override">
        {(id) => (
          <input
            id={id}
            type="text"
            value={fields.aiModel}
            placeholder={modelPlaceholder(provider)}
            onChange={set('aiModel')}
          />
        )}
      </Field>
      {showOpenRouter && (
        <SecretField
          label="OpenRouter API key"
          value={fields.openrouterApiKey}
          placeholder="sk-or-v1-..."
          onChange={set('openrouterApiKey')}
        />
      )}
      {showAnthropic && (
        <SecretField
          label="Anthropic API key"
          value={fields.anthropicApiKey}
          placeholder="sk-ant-..."
          onChange={set('anthropicApiKey')}
        />
      )}
      <div className="voice-settings">
        <h3>Voice Advisor (Gemini Live)</h3>
        <p>Settings for the AI voice session. Requires a Gemini API key.</p>
        <SecretField
          label="Gemini API key"
          value={fields.geminiApiKey}
          placeholder="AIza..."
          onChange={set('geminiApiKey')}
        />
        <Field label="Model">
          {(id) => (
            <input
              id={id}
              type="text"
              value={fields.geminiModel}
              placeholder={DEFAULT_GEMINI_MODEL}
              onChange={set('geminiModel')}
            />
          )}
        </Field>
        <Field label="Voice">
          {(id) => (
            <select id={id} value={fields.geminiVoice} onChange={set('geminiVoice')}>
              {VOICES.map((voice) => (
                <option key={voice} value={voice}>
                  {voice}
                </option>
              ))}
            </select>
          )}
        </Field>
      </div>
      <div className="save-row">
        <button type="button" className="primary" disabled={save.kind === 'saving'} onClick={() => void saveSettings()}>
          {save.kind === 'saving' ? 'Saving...' : 'Save settings'}
        </button>
        {save.kind === 'saved' && <span role="status">Settings saved</span>}
        {save.kind === 'failed' && <span role="alert">Save failed: {save.error}</span>}
        {save.kind === 'sessionOnly' && (
          <span role="status">The key is kept for this session only; enter it again after restarting Ombrel.</span>
        )}
      </div>
      {save.kind === 'keyNotStored' && (
        <div className="key-store-failure" role="alert">
          <p>{save.error}</p>
          <div className="key-store-actions">
            <button type="button" onClick={() => void saveSettings()}>
              Try again
            </button>
            <button type="button" onClick={() => setSave({ kind: 'sessionOnly' })}>
              Keep for this session only
            </button>
          </div>
        </div>
      )}
    </section>
  );
}
