// A previous return dropped on the wizard. A page is never told where a dropped file lives, so
// its bytes go to the core, which keeps them and answers with a path that is then read as a
// chosen file's.
import type { DragEvent } from 'react';
import { invoke } from '../../bridge';

function base64Of(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error(`${file.name} could not be read`));
    reader.readAsDataURL(file);
  });
}

// The kept file's path; fails with the core's message (a kind of file it cannot read, say).
export async function keepDroppedReturn(file: File): Promise<string> {
  return invoke('keep_dropped_return', { name: file.name, content: await base64Of(file) });
}

// Drag-and-drop handlers for an area that takes one file: it shows as a copy target while a
// file is over it, and hands the first dropped file on.
export function fileDropHandlers(onFile: (file: File) => void, setOver?: (over: boolean) => void) {
  const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer.types).includes('Files');
  return {
    onDragOver: (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      setOver?.(true);
    },
    onDragLeave: () => setOver?.(false),
    onDrop: (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      setOver?.(false);
      const file = event.dataTransfer.files[0];
      if (file) onFile(file);
    },
  };
}
