// An editing section of the return review: the core's description of the section (its
// document, fields, groups and lists) drawn as a form bound to the workspace document, saved
// automatically.
import { useEffect, useState } from 'react';
import { invoke } from '../../bridge';
import { ComputedBlock } from './ComputedBlocks';
import { FieldGroups } from './FieldInput';
import type { FieldDefinition } from './fieldText';
import { ListEditor } from './ListEditor';
import type { BlockDefinition, SectionDefinition } from './sectionDefinition';
import { useDocument, type DocumentBinding, type DocumentRecord, type SaveState } from './useDocument';

const SAVE_TEXT: Record<SaveState, string> = { idle: '', saving: 'Saving...', saved: 'Saved', failed: 'Save failed' };

export function SaveStatus({ save, error }: { save: SaveState; error: string | null }) {
  return (
    <p className={`save-status ${save}`} role="status" aria-live="polite" data-testid="save-status">
      {save === 'failed' && error && !SAVE_TEXT[save] ? error : SAVE_TEXT[save]}
    </p>
  );
}

function withField(record: DocumentRecord, name: string, value: unknown): DocumentRecord {
  const next = { ...record };
  if (value === undefined) delete next[name];
  else next[name] = value;
  return next;
}

function visible(block: BlockDefinition, record: DocumentRecord): boolean {
  if (!block.showWhen) return true;
  return block.showWhen.in.includes(String(record[block.showWhen.field] ?? ''));
}

// A date of birth also sets the matching 65-or-older flag (an unreadable date leaves it).
function followDateOfBirth(binding: DocumentBinding, field: FieldDefinition, value: unknown) {
  if (!field.setsOver65 || typeof value !== 'string') return;
  const record = binding.record ?? {};
  const year = Number(record.taxYear) || new Date().getFullYear() - 1;
  invoke('age_65_or_older', { dateOfBirth: value, taxYear: year }).then(
    (over) => {
      if (typeof over === 'boolean') binding.update((current) => withField(current, field.setsOver65!, over));
    },
    () => undefined,
  );
}

function SectionBlock({
  block,
  binding,
  listSaveError,
}: {
  block: BlockDefinition;
  binding: DocumentBinding;
  listSaveError: boolean;
}) {
  const record = binding.record!;
  const setField = (name: string, value: unknown) => binding.update((current) => withField(current, name, value));
  if (block.kind) return <ComputedBlock block={block} record={record} setField={setField} update={binding.update} />;
  const list = block.list;
  return (
    <section className="form-block">
      {block.title && <h3>{block.title}</h3>}
      {block.description && <p className="description">{block.description}</p>}
      {list && listSaveError && binding.save === 'failed' && (
        <div className="error-banner" role="alert">
          <strong>{list.saveErrorTitle}</strong>
          <p>
            Your latest edit didn’t make it to disk: {binding.error}. Your in-memory rows are still here — click Retry
            to try saving again.
          </p>
          <button type="button" onClick={binding.retry}>
            Retry save
          </button>
        </div>
      )}
      {list && (
        <ListEditor
          list={list}
          rows={Array.isArray(record[list.key]) ? (record[list.key] as DocumentRecord[]) : []}
          onRows={(rows) => setField(list.key, rows)}
        />
      )}
      {block.fields && (
        <FieldGroups
          fields={block.fields}
          record={record}
          onField={(field, value) => {
            setField(field.name, value);
            followDateOfBirth(binding, field, value);
          }}
        />
      )}
      {block.note && <p className="note">{block.note}</p>}
    </section>
  );
}

function SectionForm({ definition }: { definition: SectionDefinition }) {
  const binding = useDocument(definition.document);
  if (!binding.record) return <p role="status">Loading...</p>;
  const record = binding.record;
  const hasList = definition.blocks.some((block) => block.list?.saveErrorTitle);
  return (
    <div className="editing-section" data-document={definition.document}>
      <SaveStatus save={binding.save} error={binding.error} />
      {binding.save === 'failed' && !hasList && (
        <p className="error-text" role="alert">
          {binding.error}
        </p>
      )}
      {definition.blocks
        .filter((block) => visible(block, record))
        .map((block, index) => (
          <SectionBlock
            key={block.title ?? `${block.kind}-${index}`}
            block={block}
            binding={binding}
            listSaveError={hasList}
          />
        ))}
    </div>
  );
}

export function EditingSection({ section }: { section: string }) {
  const [definition, setDefinition] = useState<SectionDefinition | null>(null);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    invoke('review_section', { section }).then(
      (answer) => live && setDefinition(answer),
      (failure: unknown) => live && setError(String(failure)),
    );
    return () => {
      live = false;
    };
  }, [section]);
  if (error) return <p role="alert">Error: {error}</p>;
  if (!definition) return <p role="status">Loading...</p>;
  return <SectionForm key={definition.document} definition={definition} />;
}
