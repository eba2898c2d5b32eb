// The shell's four start-up requests, started together. Each settles on its own; only the
// configuration decides what the root shows.
import { invoke } from '../bridge';
import { aiProviderStatus, NO_AI_PROVIDER } from '../assistant/aiProvider';
import { isOcrAvailable } from '../intake/ocr';
import { appLog } from './appLog';
import { loadAppConfig, setWorkspaceRoot, type AppConfig } from './appConfig';

export interface RulesUpdate {
  currentVersion: string;
  latestVersion: string;
}

export interface StartupHandlers {
  onOcr: (available: boolean) => void;
  onRulesUpdate: (update: RulesUpdate) => void;
  onConfig: (config: AppConfig | null) => void;
}

// Logs the provider that will answer, or that none can.
export function selectAiProvider(): Promise<void> {
  return aiProviderStatus().then((status) =>
    status.ready ? appLog.info('app', 'AI provider ready:', status.name ?? '') : appLog.warn('app', NO_AI_PROVIDER),
  );
}

export function checkRulesUpdate(): Promise<RulesUpdate | null> {
  return invoke('check_rules_update').then(
    (status) =>
      status?.updateAvailable && status.currentVersion && status.latestVersion
        ? { currentVersion: status.currentVersion, latestVersion: status.latestVersion }
        : null,
    () => null,
  );
}

export async function loadStartupConfig(): Promise<AppConfig | null> {
  try {
    const config = await loadAppConfig();
    if (config && typeof config.workingDirectory === 'string' && config.workingDirectory) {
      await setWorkspaceRoot(config.workingDirectory).catch((error: unknown) =>
        appLog.warn('app', 'could not open the working folder:', String(error)),
      );
    }
    return config ?? null;
  } catch (error) {
    appLog.error('app', 'loading the configuration failed:', String(error));
    return null;
  }
}

export function startUp(handlers: StartupHandlers): void {
  void selectAiProvider();
  void isOcrAvailable().then(handlers.onOcr);
  void checkRulesUpdate().then((update) => update && handlers.onRulesUpdate(update));
  void loadStartupConfig().then(handlers.onConfig);
}
