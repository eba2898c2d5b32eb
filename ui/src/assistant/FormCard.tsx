// A document type's form in the detail panel: the catalogue's fields for the type, the values
// stored in the workspace document, edited here and saved back (only the card's own fields
// change; the rest of the document is kept). Follows "field:fill" for its document.
import { useEffect, useRef, useState } from 'react';
import { invoke, type Json } from '../bridge';
import { eventBus, FILL_FIELD } from '../frame/eventBus';
import { isRecord, readFieldFill, records, text } from './viewDescription';
import { useRepeatsViewTitle } from './viewTitle';

interface FormField {
  name: string;
  label: string;
  type: string;
  required?: boolean;
  helpText?: string;
  placeholder?: string;
  options?: { value: string; label: string }[];
}

function readFields(value: unknown): FormField[] {
  return records(value)
    .filter((field) => typeof field.name === 'string' && field.name)
    .map((field) => ({
      name: text(field.name),
      label: text(field.label) || text(field.name),
      type: text(field.type) || 'text',
      required: field.required === true,
      helpText: text(field.helpText) || undefined,
      placeholder: text(field.placeholder) || undefined,
      options: records(field.options).map((option) => ({ value: text(option.value), label: text(option.label) })),
    }));
}

const NUMERIC = new Set(['currency', 'number']);

// What is stored for a field: numbers for amounts (when the text reads as one), booleans for
// check boxes, text otherwise.
function storedValue(field: FormField, value: unknown): Json {
  if (field.type === 'checkbox') return value === true;
  const shown = typeof value === 'string' ? value.trim() : text(value);
  if (NUMERIC.has(field.type) && shown !== '') {
    const number = Number(shown.replace(/[$,]/g, ''));
    if (Number.isFinite(number)) return number;
  }
  return shown;
}

type Status = { kind: 'idle' } | { kind: 'saving' } | { kind: 'saved' } | { kind: 'error'; message: string };

export function FormCard({ props }: { props: Record<string, unknown> }) {
  const dataKey = text(props.dataKey);
  const schemaId = text(props.schemaId) || text(props.documentType);
  const [fields, setFields] = useState<FormField[]>(() => readFields(props.fields));
  const [title, setTitle] = useState(text(props.title));
  const [description, setDescription] = useState(text(props.description));
  const [values, setValues] = useState<Record<string, unknown>>(() => (isRecord(props.data) ? props.data : {}));
  const [status, setStatus] = useState<Status>({ kind: 'idle' });
  const inputs = useRef(new Map<string, HTMLElement>());
  const repeatsViewTitle = useRepeatsViewTitle(title);

  // The type's fields from the catalogue when the view names a type but brings no fields.
  useEffect(() => {
    if (readFields(props.fields).length > 0 || !schemaId) return;
    let live = true;
    invoke('document_type', { id: schemaId })
      .then((type) => {
        if (!live || !isRecord(type)) return;
        setFields(readFields(type.fields));
        setTitle((current) => current || text(type.name));
        setDescription((current) => current || text(type.description));
      })
      .catch((error: unknown) => live && setStatus({ kind: 'error', message: String(error) }));
    return () => {
      live = false;
    };
  }, [props.fields, schemaId]);

  // The stored values, under the ones the view brought.
  useEffect(() => {
    if (!dataKey) return;
    let live = true;
    invoke('read_document', { name: dataKey })
      .then((document) => {
        if (live && isRecord(document)) setValues((current) => ({ ...document, ...current }));
      })
      .catch((error: unknown) => live && setStatus({ kind: 'error', message: String(error) }));
    return () => {
      live = false;
    };
  }, [dataKey]);

  useEffect(
    () =>
      eventBus.on(FILL_FIELD, (payload) => {
        const fill = readFieldFill(payload);
        if (!fill || (fill.form !== dataKey && fill.form !== schemaId)) return;
        setValues((current) => ({ ...current, [fill.field]: fill.value }));
        setStatus({ kind: 'idle' });
        inputs.current.get(fill.field)?.focus();
      }),
    [dataKey, schemaId],
  );

  const change = (name: string, value: unknown) => {
    setValues((current) => ({ ...current, [name]: value }));
    setStatus({ kind: 'idle' });
  };

  const save = () => {
    const changed: Record<string, Json> = {};
    for (const field of fields) if (field.name in values) changed[field.name] = storedValue(field, values[field.name]);
    setStatus({ kind: 'saving' });
    invoke('save_document_fields', { name: dataKey, values: changed })
      .then(() => setStatus({ kind: 'saved' }))
      .catch((error: unknown) => setStatus({ kind: 'error', message: String(error) }));
  };

  const idFor = (name: string) => `form-card-${dataKey || schemaId}-${name}`;
  const register = (name: string) => (element: HTMLElement | null) => {
    if (element) inputs.current.set(name, element);
    else inputs.current.delete(name);
  };

  return (
    <section className="view-card form-view" aria-label={title || 'Form'}>
      {title && !repeatsViewTitle && <h3>{title}</h3>}
      {description && <p className="muted">{description}</p>}
      <form
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        {fields.map((field) => {
          const value = values[field.name];
          const id = idFor(field.name);
          if (field.type === 'checkbox')
            return (
              <label key={field.name} className="form-view-check" htmlFor={id}>
                <input
                  id={id}
                  ref={register(field.name)}
                  type="checkbox"
                  checked={value === true}
                  onChange={(event) => change(field.name, event.target.checked)}
                />
                {field.label}
              </label>
            );
          return (
            <div key={field.name} className="form-view-field">
              <label htmlFor={id}>
                {field.label}
                {field.required && <span aria-hidden="true"> *</span>}
              </label>
              {field.type === 'select' ? (
                <select
                  id={id}
                  ref={register(field.name)}
                  value={text(value)}
                  onChange={(event) => change(field.name, event.target.value)}
                >
                  <option value="">—</option>
                  {(field.options ?? []).map((option) => (
                    <option key={option.value} value={option.value}>
                      {option.label}
                    </option>
                  ))}
                </select>
              ) : (
                <input
                  id={id}
                  ref={register(field.name)}
                  type={field.type === 'date' ? 'date' : 'text'}
                  inputMode={NUMERIC.has(field.type) ? 'decimal' : undefined}
                  placeholder={field.placeholder}
                  required={field.required}
                  value={text(value)}
                  onChange={(event) => change(field.name, event.target.value)}
                />
              )}
              {field.helpText && <small className="muted">{field.helpText}</small>}
            </div>
          );
        })}
        {dataKey ? (
          <div className="form-view-actions">
            <button type="submit" className="primary" disabled={status.kind === 'saving'}>
              {status.kind === 'saving' ? 'Saving...' : 'Save'}
            </button>
            {status.kind === 'saved' && <span role="status">Saved to {dataKey}</span>}
          </div>
        ) : (
          <p className="muted">This form is not tied to a workspace document, so it cannot be saved.</p>
        )}
        {status.kind === 'error' && (
          <p className="view-alert error" role="alert">
            {status.message}
          </p>
        )}
      </form>
    </section>
  );
}
