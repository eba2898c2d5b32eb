// Carries the core's events onto the front end's bus. Workspace writes happen in the core,
// which announces "data:saved" on its own bus; the host forwards that to the page, and here it
// reaches the screens' handlers exactly once (the screens never announce a core write again).
// A request the page publishes for everyone (`publishToAll`) travels the same way back.
import { invoke, listen } from '../bridge';
import { appLog } from './appLog';
import { eventBus, HOST_MIRRORED_EVENTS, type EventBus } from './eventBus';

let mirrored: Promise<() => void> | null = null;

export function mirrorHostEvents(bus: EventBus = eventBus): Promise<() => void> {
  if (mirrored) return mirrored;
  mirrored = Promise.all(
    HOST_MIRRORED_EVENTS.map((event) =>
      listen(event, (payload) => bus.emit(event, payload)).catch((error: unknown) => {
        appLog.warn('app', `host event ${event} unavailable`, String(error));
        return () => undefined;
      }),
    ),
  ).then((stops) => () => stops.forEach((stop) => stop()));
  return mirrored;
}

// Publishes a screen request on the core's bus, so the core's parts and every connected page
// see it; it comes back to this page's bus through the mirror.
export function publishToAll(event: string, payload?: unknown): Promise<void> {
  return invoke<null>('plugin:event|emit', payload === undefined ? { event } : { event, payload }).then(() => undefined);
}
