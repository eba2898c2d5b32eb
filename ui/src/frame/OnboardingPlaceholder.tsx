// Shown to a user who has not been onboarded until the onboarding wizard is built: choosing a
// working folder completes onboarding and opens the main window.
import { useState } from 'react';
import { invoke } from '../bridge';
import { appLog } from './appLog';
import { pickFolder } from './hostDialogs';

export function OnboardingPlaceholder({
  taxYear,
  onComplete,
}: {
  taxYear: number;
  onComplete: (folder: string) => void;
}) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = async () => {
    setError(null);
    const folder = await pickFolder('Choose your working directory').catch((failure: unknown) => {
      setError(String(failure));
      return null;
    });
    if (folder === null) return;
    setBusy(true);
    try {
      await invoke('complete_onboarding', { workingDirectory: folder, mode: 'document-prep', taxYear, create: true });
      appLog.info('onboarding', 'completed with working directory', folder);
      onComplete(folder);
    } catch (failure) {
      setError(String(failure));
      setBusy(false);
    }
  };

  return (
    <main className="onboarding-placeholder">
      <h1>Welcome to Ombrel</h1>
      <p>The onboarding wizard is not available yet.</p>
      <p>Choose the folder where Ombrel should keep your tax documents to get started.</p>
      <button type="button" className="primary" disabled={busy} onClick={() => void choose()}>
        Choose working folder…
      </button>
      {error && <p role="alert">Error: {error}</p>}
    </main>
  );
}
