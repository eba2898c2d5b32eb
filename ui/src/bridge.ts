// The one way the screens reach the machine. `invoke(name, args)` calls an operation of the
// host's command table and resolves with its JSON result, or rejects with the host's plain
// error string, unchanged, for the screen to show or log. Host events ("data:saved",
// "ocr-install-log", file-watch and child-process channels) arrive through `listen`.
//
// Two transports, picked once:
// - the window: the host injects `window.__OMBREL_HOST__` (over Qt WebChannel) before the page runs;
// - browser mode: HTTP to the local server, the per-run token in the X-Ombrel-Token header,
//   host events as a server-sent event stream.

import { EventBus } from './frame/eventBus';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type Args = Record<string, unknown>;
export type EventHandler = (payload: Json) => void;

interface InjectedHost {
  invoke(name: string, args: Args): Promise<Json>;
  onEvent(handler: (event: string, payload: Json) => void): void;
}

declare global {
  interface Window {
    __OMBREL_HOST__?: InjectedHost;
  }
}

export type TransportKind = 'window' | 'browser';

const TOKEN_KEY = 'ombrel-token';
const TOKEN_HEADER = 'X-Ombrel-Token';

// ---- host events fan out to the page's listeners, in order, one failing listener not
// stopping the others ----

const hostListeners = new EventBus();

function dispatch(event: string, payload: Json): void {
  hostListeners.emit(event, payload);
}

// ---- browser mode ----

function browserToken(): string {
  const fromAddress = new URLSearchParams(window.location.search).get('token');
  if (fromAddress) {
    sessionStorage.setItem(TOKEN_KEY, fromAddress);
    // Keep the token out of the visible address and the history.
    const url = new URL(window.location.href);
    url.searchParams.delete('token');
    window.history.replaceState(null, '', url.toString());
    return fromAddress;
  }
  return sessionStorage.getItem(TOKEN_KEY) ?? '';
}

let token = '';
let eventStreamStarted = false;

async function httpInvoke(name: string, args: Args): Promise<Json> {
  let response: Response;
  try {
    response = await fetch(`/invoke/${encodeURIComponent(name)}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', [TOKEN_HEADER]: token },
      body: JSON.stringify(args ?? {}),
    });
  } catch (error) {
    throw `Ombrel is not reachable: ${String(error)}`;
  }
  const text = await response.text();
  if (!response.ok) throw text;
  return text === '' ? null : (JSON.parse(text) as Json);
}

// Reads "event:"/"data:" frames from the server's stream. fetch (not EventSource) so the token
// travels in a header like every other request.
async function readEventStream(): Promise<void> {
  for (let delayMs = 500; ; delayMs = Math.min(delayMs * 2, 10_000)) {
    try {
      const response = await fetch('/events', { headers: { [TOKEN_HEADER]: token, Accept: 'text/event-stream' } });
      if (!response.ok || !response.body) throw new Error(`status ${response.status}`);
      delayMs = 500;
      const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
      let buffer = '';
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        buffer += value;
        let end: number;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const frame = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          let event = 'message';
          const data: string[] = [];
          for (const line of frame.split('\n')) {
            if (line.startsWith('event:')) event = line.slice(6).trim();
            else if (line.startsWith('data:')) data.push(line.slice(5).replace(/^ /, ''));
          }
          if (data.length > 0) dispatch(event, JSON.parse(data.join('\n')) as Json);
        }
      }
    } catch {
      // The server went away or restarted: try again shortly.
    }
    await new Promise((resolve) => setTimeout(resolve, delayMs));
  }
}

// ---- the transport ----

export function transportKind(): TransportKind {
  return window.__OMBREL_HOST__ ? 'window' : 'browser';
}

let windowEventsHooked = false;

function ensureEvents(): void {
  if (transportKind() === 'window') {
    if (!windowEventsHooked) {
      windowEventsHooked = true;
      window.__OMBREL_HOST__!.onEvent(dispatch);
    }
    return;
  }
  if (!eventStreamStarted) {
    eventStreamStarted = true;
    void readEventStream();
  }
}

export function invoke<T = Json>(name: string, args: Args = {}): Promise<T> {
  const host = window.__OMBREL_HOST__;
  if (host) return host.invoke(name, args) as Promise<T>;
  if (!token) token = browserToken();
  return httpInvoke(name, args) as Promise<T>;
}

// Subscribes `handler` to a host event; the returned function unsubscribes.
export async function listen(event: string, handler: EventHandler): Promise<() => void> {
  if (transportKind() === 'browser' && !token) token = browserToken();
  ensureEvents();
  const stop = hostListeners.on(event, handler as (payload: unknown) => void);
  let eventId: Json = null;
  try {
    eventId = await invoke('plugin:event|listen', { event, handler: 0 });
  } catch {
    // Bookkeeping only: events reach the page whether or not the host recorded the listener.
  }
  return () => {
    stop();
    if (eventId !== null) void invoke('plugin:event|unlisten', { event, eventId }).catch(() => undefined);
  };
}

// A private channel for operations that report progress (file watching, streamed processes):
// its name goes to the host, which emits on it.
export async function channel(handler: EventHandler): Promise<{ name: string; close: () => void }> {
  const name = `channel:${crypto.randomUUID()}`;
  const close = await listen(name, handler);
  return { name, close };
}

// ---- typed helpers for the operations most screens use ----

export const fs = {
  exists: (path: string) => invoke<boolean>('plugin:fs|exists', { path }),
  readTextFile: (path: string) => invoke<string>('plugin:fs|read_text_file', { path }),
  writeTextFile: (path: string, data: string) => invoke<null>('plugin:fs|write_text_file', { path, data }),
  mkdir: (path: string, recursive = true) => invoke<null>('plugin:fs|mkdir', { path, options: { recursive } }),
  readDir: (path: string) =>
    invoke<{ name: string; isFile: boolean; isDirectory: boolean; isSymlink: boolean }[]>('plugin:fs|read_dir', { path }),
  readFile: async (path: string): Promise<Uint8Array> => {
    const base64 = await invoke<string>('plugin:fs|read_file', { path });
    return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  },
  copyFile: (fromPath: string, toPath: string) => invoke<null>('plugin:fs|copy_file', { fromPath, toPath }),
  // Calls `onChange` with {type, paths} until the returned function is called.
  watch: async (paths: string[], onChange: EventHandler, delayMs = 1000): Promise<() => void> => {
    const events = await channel(onChange);
    try {
      const rid = await invoke<number>('plugin:fs|watch', { paths, options: { delayMs }, onEvent: events.name });
      return () => {
        events.close();
        void invoke('plugin:fs|unwatch', { rid }).catch(() => undefined);
      };
    } catch (error) {
      events.close();
      throw error;
    }
  },
};

export const paths = {
  homeDir: () => invoke<string>('plugin:path|resolve_directory', { directory: 'home' }),
  appLogDir: () => invoke<string>('plugin:path|resolve_directory', { directory: 'appLog' }),
};

// Native dialogs exist only in the window; in browser mode `openDialog` rejects and the
// screen asks for a typed path instead.
export const dialogs = {
  available: () => transportKind() === 'window',
  open: (options: { directory?: boolean; multiple?: boolean; title?: string; filters?: { name: string; extensions: string[] }[] }) =>
    invoke<string | string[] | null>('plugin:dialog|open', { options }),
};

export const shell = {
  open: (path: string) => invoke<null>('plugin:shell|open', { path }),
};
