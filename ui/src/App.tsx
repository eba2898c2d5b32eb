// The first page: proves the round trip to the host by showing where the configuration lives.
// The application shell replaces it.
import { useEffect, useState } from 'react';
import { invoke, transportKind } from './bridge';

type State = { status: 'loading' } | { status: 'ready'; path: string } | { status: 'failed'; error: string };

export function App() {
  const [state, setState] = useState<State>({ status: 'loading' });

  useEffect(() => {
    let live = true;
    invoke<string>('get_user_config_path')
      .then((path) => live && setState({ status: 'ready', path }))
      .catch((error: unknown) => live && setState({ status: 'failed', error: String(error) }));
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="first-page">
      <h1>Ombrel</h1>
      <p className="tagline">AI Tax Concierge</p>
      <section aria-label="Configuration">
        <h2>Configuration file</h2>
        {state.status === 'loading' && <p>Asking the host…</p>}
        {state.status === 'ready' && <code data-testid="config-path">{state.path}</code>}
        {state.status === 'failed' && <p role="alert">Error: {state.error}</p>}
      </section>
      <p className="transport" data-testid="transport">
        {transportKind() === 'window' ? 'Running in the Ombrel window' : 'Running in browser mode'}
      </p>
    </main>
  );
}
