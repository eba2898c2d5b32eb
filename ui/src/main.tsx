import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppShell } from './frame/AppShell';
import { ErrorBoundary } from './frame/ErrorBoundary';
import './styles.css';

// A file dropped anywhere but on an area that takes it must not replace the application with the
// file: the drop is refused instead.
window.addEventListener('dragover', (event) => {
  if (event.defaultPrevented || !event.dataTransfer) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'none';
});
window.addEventListener('drop', (event) => {
  if (!event.defaultPrevented) event.preventDefault();
});

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <AppShell />
    </ErrorBoundary>
  </StrictMode>,
);
