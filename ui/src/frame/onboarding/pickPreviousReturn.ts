// The file picker for a previous return: the native one in the window, a typed path in browser
// mode (a browser cannot hand a page the path of a file). Null when cancelled or failed.
import { dialogs } from '../../bridge';
import { appLog } from '../appLog';

export async function pickPreviousReturn(title: string): Promise<string | null> {
  try {
    if (dialogs.available()) {
      const chosen = await dialogs.open({
        title,
        multiple: false,
        filters: [{ name: 'Tax Documents', extensions: ['pdf', 'md', 'txt'] }],
      });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      return path ? path : null;
    }
    const typed = window.prompt(`${title} (full path of a PDF, Markdown or text file)`, '')?.trim();
    return typed ? typed : null;
  } catch (error) {
    appLog.error('onboarding', 'File dialog failed:', String(error));
    return null;
  }
}
