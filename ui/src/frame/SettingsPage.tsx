// The settings page: general preferences, the AI provider, debug logging, OCR support and the
// document import. It reads the configuration afresh each time it opens, so it shows what was
// last saved.
import { useEffect, useState } from 'react';
import { AiConsentSettings } from '../assistant/AiConsentSettings';
import { AiProviderSettings } from '../assistant/AiProviderSettings';
import { appLog } from './appLog';
import { loadAppConfig, type AppConfig } from './appConfig';
import { DebugLoggingSettings } from './DebugLoggingSettings';
import { GeneralSettings } from './GeneralSettings';
import { ImportDocumentCard } from '../intake/ImportDocumentCard';
import { OcrSupportCard } from '../intake/OcrSupportCard';

interface SettingsPageProps {
  ocrAvailable: boolean | null;
  onConfigureOcr: () => void;
}

export function SettingsPage({ ocrAvailable, onConfigureOcr }: SettingsPageProps) {
  const [config, setConfig] = useState<AppConfig | null>(null);

  useEffect(() => {
    let live = true;
    loadAppConfig().then(
      (loaded) => live && setConfig(loaded ?? {}),
      (error: unknown) => {
        appLog.warn('settings', 'loading the configuration failed:', String(error));
        if (live) setConfig({});
      },
    );
    return () => {
      live = false;
    };
  }, []);

  return (
    <div className="settings-page">
      <h1>Settings</h1>
      {config === null ? (
        <p>Loading…</p>
      ) : (
        <>
          <GeneralSettings
            workingDirectory={typeof config.workingDirectory === 'string' ? config.workingDirectory : undefined}
          />
          <AiProviderSettings config={config} />
          <AiConsentSettings config={config} />
          <DebugLoggingSettings />
          <OcrSupportCard available={ocrAvailable} onConfigure={onConfigureOcr} />
          <ImportDocumentCard />
        </>
      )}
    </div>
  );
}
