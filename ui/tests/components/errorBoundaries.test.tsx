import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary, SectionErrorBoundary } from '../../src/frame/ErrorBoundary';

// Rendering errors reach the boundary through React; the bridge is not involved, so the
// section boundary's log call only writes to the console here.
vi.mock('../../src/bridge', () => ({ invoke: () => Promise.reject(new Error('no host')) }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;
let failing = true;

function Page({ label }: { label: string }) {
  if (failing) throw new Error(`${label} exploded`);
  return <p>{label} works</p>;
}

function render(element: JSX.Element) {
  act(() => root.render(element));
}

function click(text: string) {
  const button = [...container.querySelectorAll('button')].find((b) => b.textContent === text);
  if (!button) throw new Error(`no button ${text}`);
  act(() => button.click());
}

beforeEach(() => {
  failing = true;
  container = document.createElement('div');
  document.body.appendChild(container);
  root = createRoot(container);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe('SectionErrorBoundary', () => {
  it('contains a failing page, leaves its neighbours drawn and reloads the section', () => {
    render(
      <div>
        <nav>
          <button type="button">Checklist</button>
        </nav>
        <SectionErrorBoundary name="Agent Tasks">
          <Page label="Agent Tasks" />
        </SectionErrorBoundary>
      </div>,
    );

    expect(container.querySelector('h2')?.textContent).toBe('Agent Tasks crashed');
    expect(container.textContent).toContain(
      'This section hit an error. The rest of the app still works — try reloading just this section.',
    );
    expect(container.querySelector('details pre')?.textContent).toBe('Agent Tasks exploded');
    expect(container.querySelector('nav button')?.textContent).toBe('Checklist');
    const logged = (console.error as unknown as { mock: { calls: unknown[][] } }).mock.calls.map((call) =>
      String(call[0]),
    );
    expect(logged.some((line) => line.startsWith('[SectionErrorBoundary:Agent Tasks] Agent Tasks exploded'))).toBe(
      true,
    );

    failing = false;
    click('Reload section');
    expect(container.textContent).toContain('Agent Tasks works');
  });
});

describe('ErrorBoundary', () => {
  it('shows the application card with the message and component stack, and tries again', () => {
    render(
      <ErrorBoundary>
        <Page label="Shell" />
      </ErrorBoundary>,
    );

    expect(container.querySelector('h1')?.textContent).toBe('Something went wrong');
    expect(container.textContent).toContain('An error occurred in the application. Your data is safe.');
    expect(container.querySelector('summary')?.textContent).toBe('Error details');
    const details = container.querySelector('details pre')?.textContent ?? '';
    expect(details.startsWith('Shell exploded\n\nComponent Stack:\n')).toBe(true);
    expect(details).toContain('Page');
    const logged = (console.error as unknown as { mock: { calls: unknown[][] } }).mock.calls;
    expect(logged.some((call) => call[0] === '[ErrorBoundary] Caught error:')).toBe(true);
    expect([...container.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['Try Again', 'Reload App']);

    failing = false;
    click('Try Again');
    expect(container.textContent).toBe('Shell works');
  });

  it('shows the caller’s own fallback instead of the card', () => {
    render(
      <ErrorBoundary fallback={<p>Custom fallback</p>}>
        <Page label="Shell" />
      </ErrorBoundary>,
    );
    expect(container.textContent).toBe('Custom fallback');
  });
});
