// The front end's one in-process publish/subscribe bus. Every host event arrives here (the
// bridge publishes it), and the screens talk to each other through it: the assistant's tools
// ask for a page ("navigate:to"), the core's writers announce "data:saved", the review panel
// asks for the export dialog ("export:open").
//
// Handlers run synchronously inside `emit`, in the order they were added. One that throws is
// logged and the rest still run, so a faulty screen cannot silence the others.

export type BusHandler = (payload: unknown) => void;

export const NAVIGATE_TO = 'navigate:to';
export const RENDER_VIEW = 'render:view';
export const DISMISS_VIEW = 'render:dismiss';
export const FILL_FIELD = 'field:fill';
export const ITEM_SELECTED = 'item:selected';
export const SECTION_COMPLETE = 'section:complete';
export const DATA_SAVED = 'data:saved';
export const EXPORT_OPEN = 'export:open';
export const RECORD_ADDED = 'record:added';

export class EventBus {
  private readonly handlers = new Map<string, Set<BusHandler>>();

  on(event: string, handler: BusHandler): () => void {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler);
    return () => this.off(event, handler);
  }

  off(event: string, handler: BusHandler): void {
    const set = this.handlers.get(event);
    if (!set) return;
    set.delete(handler);
    if (set.size === 0) this.handlers.delete(event);
  }

  emit(event: string, payload?: unknown): void {
    const set = this.handlers.get(event);
    if (!set) return;
    // A snapshot: handlers may remove themselves (or others) while the event is delivered.
    for (const handler of [...set]) {
      try {
        handler(payload);
      } catch (error) {
        console.error(`[EventBus] Error in handler for "${event}":`, error);
      }
    }
  }

  clear(): void {
    this.handlers.clear();
  }
}

export const eventBus = new EventBus();
