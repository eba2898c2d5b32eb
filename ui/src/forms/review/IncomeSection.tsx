// The Income section: one form per record of the workspace's `income` folder, each drawn from
// the core's document catalogue (a W-2's boxes, a 1099-INT's...), saved automatically. New
// records: a W-2, 1099 or other income document from the catalogue, and the Schedule C,
// Schedule E and K-1 records.
import { useCallback, useEffect, useState } from 'react';
import { invoke, type Json } from '../../bridge';
import { FieldGroups } from './FieldInput';
import type { FieldDefinition } from './fieldText';
import { SaveStatus } from './EditingSection';
import { useDocument } from './useDocument';

export interface DocumentType {
  id: string;
  name: string;
  description: string;
  category: string;
  dataKey: string;
  fields: FieldDefinition[];
}

const SCHEDULE_RECORDS: [string, string][] = [
  ['schedule-c', '+ Schedule C Business'],
  ['schedule-e', '+ Schedule E Rental'],
  ['k-1', '+ Schedule K-1'],
];

// The fields that name who issued a document, in the order they are looked for.
const SOURCE_NAME_FIELDS = [
  'employerName',
  'payerName',
  'businessName',
  'entityName',
  'trusteeName',
  'issuerName',
  'custodianName',
  'institutionName',
  'insurerName',
  'lenderName',
];

function sourceName(record: Record<string, unknown> | null): string | undefined {
  for (const field of SOURCE_NAME_FIELDS) {
    const value = record?.[field];
    if (typeof value === 'string' && value.trim() !== '') return value.trim();
  }
  return undefined;
}

function IncomeRecord({ name, startOpen }: { name: string; startOpen: boolean }) {
  const binding = useDocument(`income/${name}`);
  const [type, setType] = useState<DocumentType | null | undefined>(undefined);
  const [open, setOpen] = useState(startOpen);
  const declared = typeof binding.record?.documentType === 'string' ? binding.record.documentType : undefined;
  const loaded = binding.record !== null;

  useEffect(() => {
    if (!loaded) return;
    let live = true;
    invoke('document_type_for_income_document', declared ? { name, documentType: declared } : { name }).then(
      (answer) => live && setType(answer as unknown as DocumentType | null),
      () => live && setType(null),
    );
    return () => {
      live = false;
    };
  }, [name, declared, loaded]);

  const title = type ? type.name : name;
  return (
    <article className="income-record" data-record={name}>
      <button type="button" className="record-header" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className="record-title">{title}</span>
        <span className="record-key">{sourceName(binding.record) ?? 'Name not entered yet'}</span>
      </button>
      {open && (
        <div className="record-body">
          {binding.record === null || type === undefined ? (
            <p role="status">Loading...</p>
          ) : type === null ? (
            <p className="note">{`income/${name}`}</p>
          ) : (
            <>
              <p className="description">{type.description}</p>
              <SaveStatus save={binding.save} error={binding.error} />
              {binding.save === 'failed' && (
                <p className="error-text" role="alert">
                  {binding.error}
                </p>
              )}
              <FieldGroups
                fields={type.fields}
                record={binding.record}
                scope={name}
                onField={(field, value) =>
                  binding.update((current) => {
                    const next = { ...current };
                    if (value === undefined) delete next[field.name];
                    else next[field.name] = value;
                    return next;
                  })
                }
              />
            </>
          )}
        </div>
      )}
    </article>
  );
}

// A record name for a new document of the type that does not collide with an existing one.
function freshName(dataKey: string, existing: readonly string[]): string {
  const base = dataKey.replace(/^income\//, '');
  if (!existing.includes(base)) return base;
  for (let number = 2; ; number++) if (!existing.includes(`${base}-${number}`)) return `${base}-${number}`;
}

export function IncomeSection() {
  const [names, setNames] = useState<string[] | null>(null);
  const [types, setTypes] = useState<DocumentType[]>([]);
  const [choice, setChoice] = useState('');
  const [added, setAdded] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const refresh = useCallback(
    () =>
      invoke('list_documents', { folder: 'income' }).then(
        (list) => setNames([...list].sort()),
        (failure: unknown) => {
          setNames([]);
          setError(String(failure));
        },
      ),
    [],
  );

  useEffect(() => {
    void refresh();
    invoke('document_types').then(
      (list) =>
        setTypes(
          (list as unknown as DocumentType[]).filter(
            (type) => type.category === 'income' && type.dataKey.startsWith('income/'),
          ),
        ),
      () => setTypes([]),
    );
  }, [refresh]);

  const create = async (name: string, documentType: string) => {
    try {
      await invoke('write_document', { name: `income/${name}`, value: { documentType } as Json });
      setAdded(name);
      await refresh();
    } catch (failure) {
      setError(String(failure));
    }
  };

  const addChosen = () => {
    const type = types.find((candidate) => candidate.id === choice);
    if (!type || !names) return;
    void create(freshName(type.dataKey, names), type.id);
  };

  return (
    <div className="income-section">
      <p className="description">Review each income source below. Click to expand and edit.</p>
      <div className="add-document">
        <label htmlFor="income-new-type">Add an income document</label>
        <select id="income-new-type" value={choice} onChange={(event) => setChoice(event.target.value)}>
          <option value="">Choose a form…</option>
          {types
            .filter((type) => !['schedule-c', 'schedule-e', 'k-1', '1099-b'].includes(type.id))
            .map((type) => (
              <option key={type.id} value={type.id}>
                {type.name}
              </option>
            ))}
        </select>
        <button type="button" className="primary" disabled={!choice} onClick={addChosen}>
          Add
        </button>
      </div>
      <div className="schedule-buttons">
        {SCHEDULE_RECORDS.map(([name, label]) => (
          <button
            key={name}
            type="button"
            onClick={() => {
              if (names?.includes(name)) return;
              void create(name, name);
            }}
          >
            {label}
          </button>
        ))}
      </div>
      {error && (
        <p className="error-text" role="alert">
          {error}
        </p>
      )}
      {names === null && <p role="status">Loading...</p>}
      {names?.length === 0 && (
        <p className="empty">
          No income documents found. Use the Checklist to import your W-2s and 1099s, or add a business/rental/K-1
          above.
        </p>
      )}
      {names?.map((name) => (
        <IncomeRecord key={name} name={name} startOpen={name === added} />
      ))}
    </div>
  );
}
