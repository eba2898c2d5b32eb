// Settings, block 1: the default tax folder, where the configuration lives, and the reset.
import { useEffect, useState } from 'react';
import { invoke } from '../bridge';
import { appLog } from './appLog';
import { setAppConfigValue, setWorkspaceRoot } from './appConfig';
import { confirmNative, openWithDefaultApp, pickFolder } from './hostDialogs';
import { ShowFolderButton } from './ShowFolderButton';

const RESET_QUESTION =
  'Reset all Ombrel settings?\n\nThis deletes ~/.ombrel/config.json including your AI keys and default folder. ' +
  'Your tax data in the working folder is NOT affected. The app will reload.';

export function GeneralSettings({ workingDirectory }: { workingDirectory?: string }) {
  const [folder, setFolder] = useState<string | undefined>(workingDirectory);
  const [configPath, setConfigPath] = useState<string | null>(null);
  const [configDir, setConfigDir] = useState<string | null>(null);
  const [resetting, setResetting] = useState(false);
  const [folderError, setFolderError] = useState<string | null>(null);

  useEffect(() => setFolder(workingDirectory), [workingDirectory]);

  useEffect(() => {
    let live = true;
    invoke('get_user_config_path').then(
      (path) => live && setConfigPath(path),
      (error: unknown) => appLog.warn('settings', 'config path unavailable:', String(error)),
    );
    invoke('get_user_config_dir').then(
      (dir) => live && setConfigDir(dir),
      (error: unknown) => appLog.warn('settings', 'config folder unavailable:', String(error)),
    );
    return () => {
      live = false;
    };
  }, []);

  // The host checks the folder first; only a folder it accepted is saved, as it resolved it.
  const changeFolder = async () => {
    setFolderError(null);
    try {
      const chosen = await pickFolder('Choose default tax folder', folder);
      if (chosen === null) return;
      const root = await setWorkspaceRoot(chosen);
      await setAppConfigValue('workingDirectory', root);
      setFolder(root);
    } catch (error) {
      setFolderError(String(error));
      appLog.warn('settings', 'choosing the default tax folder failed:', String(error));
    }
  };

  const revealFolder = async () => {
    if (configDir) await openWithDefaultApp(configDir, 'shellOpen dir failed:');
  };

  const openConfigFile = async () => {
    if (!configPath) return;
    const opened = await openWithDefaultApp(configPath, 'shellOpen file failed, falling back to reveal dir:');
    if (!opened) await revealFolder();
  };

  const reset = async () => {
    setResetting(true);
    const confirmed = await confirmNative(RESET_QUESTION);
    if (!confirmed) {
      setResetting(false);
      return;
    }
    try {
      await invoke('reset_app_config');
      window.location.reload();
    } catch (error) {
      setResetting(false);
      window.alert(`Failed to reset: ${String(error)}`);
    }
  };

  return (
    <section className="settings-block" aria-labelledby="settings-general">
      <h2 id="settings-general">General</h2>
      <p>
        User preferences persisted to <code>~/.ombrel/config.json</code>. These survive app reinstalls.
      </p>
      <div className="setting-row">
        <span className="setting-label">Default tax folder</span>
        <span className="setting-value" data-testid="default-tax-folder">
          {folder || 'Not set'}
        </span>
        <button type="button" onClick={() => void changeFolder()}>
          Change…
        </button>
      </div>
      {folderError && <p role="alert">{folderError}</p>}
      <div className="setting-row">
        <span className="setting-label">Config file location</span>
        <span className="setting-value" data-testid="config-file-location">
          {configPath ?? 'Loading…'}
        </span>
        <ShowFolderButton path={configDir ?? null} warning="shellOpen dir failed:" />
        <button type="button" disabled={!configPath} onClick={() => void openConfigFile()}>
          Open config file
        </button>
      </div>
      <div className="danger-zone">
        <h3>Danger zone</h3>
        <p>
          Reset all Ombrel preferences (AI keys, default folder, onboarding state). Your tax data in the working folder
          is not touched.
        </p>
        <button type="button" className="danger" disabled={resetting} onClick={() => void reset()}>
          {resetting ? 'Resetting…' : 'Reset all settings'}
        </button>
      </div>
    </section>
  );
}
