// The views the assistant composes for the detail panel: a layout and a list of components,
// each picked by type from the registry and given its props. Everything arrives from a model,
// so the reader accepts any shape and keeps only what it can show.

export type ViewLayout = 'stack' | 'split' | 'grid';

export interface ViewComponent {
  type: string;
  props: Record<string, unknown>;
  key?: string;
}

export interface ViewDescription {
  layout: ViewLayout;
  title?: string;
  components: ViewComponent[];
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A "render:view" payload as a view; null when it is not one. An unknown layout is shown as a
// stack; a component without a text type keeps an empty type (shown as unknown).
export function readViewDescription(payload: unknown): ViewDescription | null {
  if (!isRecord(payload)) return null;
  const layout: ViewLayout = payload.layout === 'split' || payload.layout === 'grid' ? payload.layout : 'stack';
  const components = Array.isArray(payload.components) ? payload.components : [];
  return {
    layout,
    title: typeof payload.title === 'string' && payload.title ? payload.title : undefined,
    components: components.map((entry) => {
      const component = isRecord(entry) ? entry : {};
      return {
        type: typeof component.type === 'string' ? component.type : '',
        props: isRecord(component.props) ? component.props : {},
        key: typeof component.key === 'string' ? component.key : undefined,
      };
    }),
  };
}

// A "field:fill" payload: {form, field, value}.
export interface FieldFill {
  form: string;
  field: string;
  value: string;
}

export function readFieldFill(payload: unknown): FieldFill | null {
  if (!isRecord(payload) || typeof payload.form !== 'string' || typeof payload.field !== 'string') return null;
  const value = payload.value;
  return { form: payload.form, field: payload.field, value: typeof value === 'string' ? value : String(value ?? '') };
}

export function text(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  return '';
}

export function records(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

export { isRecord };
