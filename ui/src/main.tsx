import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppShell } from './frame/AppShell';
import { ErrorBoundary } from './frame/ErrorBoundary';
import './styles.css';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary>
      <AppShell />
    </ErrorBoundary>
  </StrictMode>,
);
