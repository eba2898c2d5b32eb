// Carries the core's events onto the front end's bus. Workspace writes happen in the core,
// which announces "data:saved" on its own bus; the host forwards that to the page, and here it
// reaches the screens' handlers exactly once (the screens never announce a core write again).
import { listen } from '../bridge';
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
