// Keeps one failing screen from taking the application down. The application boundary wraps
// the whole root; a section boundary wraps each page, so the navigation and the other pages
// keep working while one page shows its error card.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { appLog } from './appLog';

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

interface AppBoundaryProps {
  children: ReactNode;
  // A caller may show its own fallback instead of the card.
  fallback?: ReactNode;
}

interface AppBoundaryState {
  error: unknown;
  hasError: boolean;
  componentStack: string;
}

export class ErrorBoundary extends Component<AppBoundaryProps, AppBoundaryState> {
  state: AppBoundaryState = { error: null, hasError: false, componentStack: '' };

  static getDerivedStateFromError(error: unknown): Partial<AppBoundaryState> {
    return { error, hasError: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[ErrorBoundary] Caught error:', error, info.componentStack);
    this.setState({ componentStack: info.componentStack ?? '' });
  }

  private tryAgain = () => this.setState({ error: null, hasError: false, componentStack: '' });

  render() {
    if (!this.state.hasError) return this.props.children;
    if (this.props.fallback !== undefined) return this.props.fallback;
    const stack = this.state.componentStack;
    const details = messageOf(this.state.error) + (stack ? `\n\nComponent Stack:\n${stack}` : '');
    return (
      <div className="app-error" role="alert">
        <div className="error-card">
          <div className="error-icon" aria-hidden="true">
            ⚠️
          </div>
          <h1>Something went wrong</h1>
          <p>An error occurred in the application. Your data is safe.</p>
          <details>
            <summary>Error details</summary>
            <pre>{details}</pre>
          </details>
          <div className="error-actions">
            <button type="button" onClick={this.tryAgain}>
              Try Again
            </button>
            <button type="button" className="primary" onClick={() => window.location.reload()}>
              Reload App
            </button>
          </div>
        </div>
      </div>
    );
  }
}

interface SectionBoundaryProps {
  name: string;
  children: ReactNode;
}

interface SectionBoundaryState {
  error: unknown;
  hasError: boolean;
}

export class SectionErrorBoundary extends Component<SectionBoundaryProps, SectionBoundaryState> {
  state: SectionBoundaryState = { error: null, hasError: false };

  static getDerivedStateFromError(error: unknown): Partial<SectionBoundaryState> {
    return { error, hasError: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    appLog.error(`SectionErrorBoundary:${this.props.name}`, messageOf(error), {
      componentStack: info.componentStack ?? '',
    });
  }

  componentDidUpdate(previous: SectionBoundaryProps): void {
    // Another page in the same place starts clean.
    if (previous.name !== this.props.name && this.state.hasError) this.setState({ error: null, hasError: false });
  }

  private reload = () => this.setState({ error: null, hasError: false });

  render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div className="section-error" role="alert">
        <div className="error-icon" aria-hidden="true">
          ⚠️
        </div>
        <h2>{this.props.name} crashed</h2>
        <p>This section hit an error. The rest of the app still works — try reloading just this section.</p>
        <details>
          <summary>Error details</summary>
          <pre>{messageOf(this.state.error)}</pre>
        </details>
        <button type="button" onClick={this.reload}>
          Reload section
        </button>
      </div>
    );
  }
}
