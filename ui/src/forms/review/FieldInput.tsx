// One field of an editing section, drawn by its type. Amount, SSN and EIN fields keep what is
// being typed as text and store what it reads as: an amount as a number (a bad amount shows
// the message and stores nothing), identifiers as their digits.
import { useState, type ReactNode } from 'react';
import {
  AMOUNT_MESSAGE,
  digitsOnly,
  identifierMessage,
  maskSsn,
  readAmount,
  showAmount,
  showEin,
  showSsn,
  type FieldDefinition,
} from './fieldText';

interface FieldInputProps {
  field: FieldDefinition;
  value: unknown;
  onChange: (value: unknown) => void;
  // Prefix for the element id, so a field can be found again (a list row's id).
  scope?: string;
}

export function fieldElementId(name: string, scope?: string): string {
  return `field-${scope ? `${scope}-` : ''}${name}`;
}

function FieldFrame({
  field,
  id,
  message,
  children,
}: {
  field: FieldDefinition;
  id: string;
  message: string | null;
  children: ReactNode;
}) {
  const helpId = `${id}-help`;
  const messageId = `${id}-message`;
  return (
    <div className={`field field-${field.type}${message ? ' invalid' : ''}`} data-field={field.name}>
      <label htmlFor={id} className={field.required ? 'required' : undefined}>
        {field.label}
      </label>
      {children}
      {field.helpText && (
        <small id={helpId} className="help">
          {field.helpText}
        </small>
      )}
      {message && (
        <small id={messageId} className="field-message" role="alert">
          {message}
        </small>
      )}
    </div>
  );
}

function AmountInput({ field, value, onChange, id }: FieldInputProps & { id: string }) {
  const [draft, setDraft] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const change = (text: string) => {
    setDraft(text);
    const amount = readAmount(text);
    if (Number.isNaN(amount)) return;
    setMessage(null);
    onChange(amount === null ? undefined : amount);
  };
  const leave = () => {
    if (draft !== null && Number.isNaN(readAmount(draft))) {
      setMessage(AMOUNT_MESSAGE);
      return;
    }
    setDraft(null);
  };
  return (
    <FieldFrame field={field} id={id} message={message}>
      <input
        id={id}
        inputMode="decimal"
        placeholder="$0.00"
        value={draft ?? showAmount(value)}
        aria-invalid={message ? true : undefined}
        onChange={(event) => change(event.target.value)}
        onBlur={leave}
      />
    </FieldFrame>
  );
}

function IdentifierInput({ field, value, onChange, id }: FieldInputProps & { id: string }) {
  const [focused, setFocused] = useState(false);
  const type = field.type === 'ein' ? 'ein' : 'ssn';
  const digits = typeof value === 'string' ? digitsOnly(value) : '';
  const shown = type === 'ein' ? showEin(digits) : focused ? showSsn(digits) : maskSsn(digits);
  const message = focused ? null : identifierMessage(type, digits);
  return (
    <FieldFrame field={field} id={id} message={message}>
      <input
        id={id}
        inputMode="numeric"
        autoComplete="off"
        placeholder={type === 'ein' ? 'XX-XXXXXXX' : 'XXX-XX-XXXX'}
        value={shown}
        onFocus={() => setFocused(true)}
        onBlur={() => setFocused(false)}
        onChange={(event) => onChange(digitsOnly(event.target.value) || undefined)}
      />
    </FieldFrame>
  );
}

export function FieldInput(props: FieldInputProps) {
  const { field, value, onChange, scope } = props;
  const id = fieldElementId(field.name, scope);
  switch (field.type) {
    case 'currency':
      return <AmountInput {...props} id={id} />;
    case 'ssn':
    case 'ein':
      return <IdentifierInput {...props} id={id} />;
    case 'checkbox':
      return (
        <div className="field field-checkbox" data-field={field.name}>
          <label htmlFor={id}>
            <input
              id={id}
              type="checkbox"
              checked={value === true}
              onChange={(event) => onChange(event.target.checked)}
            />{' '}
            {field.label}
          </label>
          {field.helpText && <small className="help">{field.helpText}</small>}
        </div>
      );
    case 'select':
      return (
        <FieldFrame field={field} id={id} message={null}>
          <select
            id={id}
            value={typeof value === 'string' ? value : ''}
            onChange={(event) => onChange(event.target.value || undefined)}
          >
            <option value="">Choose…</option>
            {(field.options ?? []).map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </FieldFrame>
      );
    case 'number':
      return (
        <FieldFrame field={field} id={id} message={null}>
          <input
            id={id}
            type="number"
            min={field.min}
            max={field.max}
            step={field.step}
            value={typeof value === 'number' ? value : ''}
            onChange={(event) => onChange(event.target.value === '' ? undefined : Number(event.target.value))}
          />
        </FieldFrame>
      );
    case 'date':
      return (
        <FieldFrame field={field} id={id} message={null}>
          <input
            id={id}
            type="date"
            value={typeof value === 'string' ? value : ''}
            onChange={(event) => onChange(event.target.value || undefined)}
          />
        </FieldFrame>
      );
    default:
      return (
        <FieldFrame field={field} id={id} message={null}>
          <input
            id={id}
            placeholder={field.placeholder}
            value={typeof value === 'string' ? value : ''}
            onChange={(event) => onChange(event.target.value === '' ? undefined : event.target.value)}
          />
        </FieldFrame>
      );
  }
}

// Fields shown together under their group's name, in the order of the list.
export function FieldGroups({
  fields,
  record,
  onField,
  scope,
}: {
  fields: readonly FieldDefinition[];
  record: Record<string, unknown>;
  onField: (field: FieldDefinition, value: unknown) => void;
  scope?: string;
}) {
  const groups: { name: string; fields: FieldDefinition[] }[] = [];
  for (const field of fields) {
    const name = field.group ?? '';
    let group = groups.find((candidate) => candidate.name === name);
    if (!group) groups.push((group = { name, fields: [] }));
    group.fields.push(field);
  }
  return (
    <>
      {groups.map((group) => (
        <fieldset key={group.name || '-'} className="field-group">
          {group.name && <legend>{group.name}</legend>}
          <div className="field-grid">
            {group.fields.map((field) => (
              <FieldInput
                key={field.name}
                field={field}
                value={record[field.name]}
                scope={scope}
                onChange={(value) => onField(field, value)}
              />
            ))}
          </div>
        </fieldset>
      ))}
    </>
  );
}
