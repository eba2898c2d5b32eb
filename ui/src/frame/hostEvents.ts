// The core's events and the page's requests share one bus. Workspace writes happen in the
// core, which announces "data:saved" on its own bus; the host forwards every event to the page,
// where the bridge publishes it on the front end's `eventBus` exactly once (the screens never
// announce a core write again). A request the page publishes for everyone (`publishToAll`)
// travels the same way back.
import { invoke } from '../bridge';

// Publishes a screen request on the core's bus, so the core's parts and every connected page
// see it; it comes back to this page's bus with the host's events.
export function publishToAll(event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit', payload === undefined ? { event } : { event, payload }).then(() => undefined);
}
