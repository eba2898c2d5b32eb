// The application configuration as the screens see it (config.json with the API keys brought
// back from the key store). Loads and saves go through the core, which logs its own failures.
import { invoke } from '../bridge';

export interface AppConfig {
  workingDirectory?: string;
  onboarded?: boolean;
  taxYear?: number;
  mode?: string;
  aiProvider?: string;
  aiModel?: string;
  openrouterApiKey?: string;
  anthropicApiKey?: string;
  geminiApiKey?: string;
  geminiModel?: string;
  geminiVoice?: string;
  voiceEnabled?: boolean;
  theme?: string;
  aiConsentGiven?: boolean;
  aiConsentTimestamp?: string;
  aiConsentProvider?: string;
  [key: string]: unknown;
}

export function loadAppConfig(): Promise<AppConfig> {
  return invoke('load_app_config');
}

// Sets one key and saves; `undefined` removes the key.
export function setAppConfigValue(key: string, value: unknown): Promise<AppConfig> {
  return invoke('set_app_config_value', value === undefined ? { key } : { key, value });
}

// The folder as the host resolved it ("~" expanded, links followed). A missing folder is created:
// the user named it as the place for their tax documents. The host refuses a folder outside
// the folders Ombrel may use, a relative path or a file, with a message for the user.
export function setWorkspaceRoot(path: string): Promise<string> {
  return invoke('set_workspace_root', { path, create: true });
}
