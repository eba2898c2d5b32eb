// The shell's four start-up requests, started together. Each settles on its own; only the
// configuration decides what the root shows.
import { invoke } from '../bridge';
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

export function selectAiProvider(): Promise<void> {
  return invoke('ai_provider_info').then(
    (info) => appLog.info('app', 'AI provider ready:', info?.name ?? ''),
    () => undefined,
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
