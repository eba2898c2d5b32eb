// The filing-profile step: the previous return's import status beside the form, which stays
// usable while the import runs; what the import finds fills only what the user left untouched.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { invoke, listen, type Json } from '../../bridge';
import { appLog } from '../appLog';
import {
  FILING_STATUSES,
  INCOME_TYPES,
  isMarried,
  profileComplete,
  STATES,
  taxYearLabel,
  fileNameOf,
  type Dependent,
  type FilingStatus,
  type ImportStatus,
  type OnboardingData,
} from './onboardingData';
import { fileDropHandlers, keepDroppedReturn } from './droppedReturn';
import { pickPreviousReturn } from './pickPreviousReturn';
import type { OnboardingController } from './useOnboarding';

interface ExtractionProgress {
  path?: string;
  message?: string;
  page?: number;
  pages?: number;
}

// Takes the import's value of each field the user has not changed since the import started.
function mergeUntouched(current: OnboardingData, before: OnboardingData, imported: OnboardingData): OnboardingData {
  const merged = { ...current } as Record<string, unknown>;
  const was = before as unknown as Record<string, unknown>;
  const now = current as unknown as Record<string, unknown>;
  for (const [key, value] of Object.entries(imported)) {
    if (key === 'importedFilePath' || key === 'importedFileName') continue;
    if (JSON.stringify(now[key]) === JSON.stringify(was[key])) merged[key] = value;
  }
  return merged as unknown as OnboardingData;
}

// The password field takes the focus when it appears, unless the user is typing into another
// field meanwhile: their keys must not land in it.
function focusUnlessBusyElsewhere(field: HTMLInputElement | null) {
  const active = document.activeElement;
  const typing = active instanceof HTMLInputElement || active instanceof HTMLTextAreaElement;
  if (field && (!typing || field.closest('.onboarding-import')?.contains(active))) field.focus();
}

function ImportStatusArea({
  status,
  fileName,
  progress,
  onBrowse,
  onDropFile,
  onUnlock,
  onOpenOcr,
}: {
  status: ImportStatus;
  fileName: string;
  progress: string;
  onBrowse: () => void;
  onDropFile: (file: File) => void;
  onUnlock: (password: string) => void;
  onOpenOcr: () => void;
}) {
  const [password, setPassword] = useState('');
  const [over, setOver] = useState(false);
  // A file dropped while one is being read waits for the user: it is not taken.
  const drop = fileDropHandlers((file) => status !== 'processing' && onDropFile(file), setOver);
  const unlock = () => {
    if (password === '') return;
    onUnlock(password);
    setPassword('');
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    unlock();
  };
  return (
    <div
      className={`onboarding-import onboarding-import-${status}${over ? ' drop-over' : ''}`}
      aria-live="polite"
      data-testid="import-status"
      {...drop}
    >
      {status === 'none' && (
        <>
          <span aria-hidden="true">📄</span>
          <div>
            <strong>Have a previous tax return?</strong>
            <span className="muted">Drop it here to auto-fill your profile, or fill in manually below</span>
          </div>
          <button type="button" onClick={onBrowse}>
            Browse
          </button>
        </>
      )}
      {status === 'processing' && (
        <>
          <span className="spinner spinner-small" role="progressbar" aria-label="Extracting" />
          <div>
            <strong>Processing {fileName}...</strong>
            <span className="muted">You can start filling in the form below while we extract data</span>
            {progress && <span className="muted onboarding-import-progress">{progress}</span>}
          </div>
        </>
      )}
      {status === 'done' && (
        <>
          <span aria-hidden="true">✓</span>
          <strong>Profile auto-filled from {fileName}</strong>
        </>
      )}
      {status === 'needs-password' && (
        <>
          <span aria-hidden="true">🔒</span>
          <div className="onboarding-password">
            <strong>PDF is password-protected</strong>
            <div className="onboarding-row">
              <input
                type="password"
                placeholder="Enter password"
                aria-label="PDF password"
                value={password}
                ref={focusUnlessBusyElsewhere}
                onChange={(event) => setPassword(event.target.value)}
                onKeyDown={onKey}
              />
              <button type="button" className="primary" disabled={password === ''} onClick={unlock}>
                Unlock
              </button>
            </div>
          </div>
        </>
      )}
      {status === 'failed' && (
        <>
          <span aria-hidden="true">📄</span>
          <div>
            <strong>Couldn&apos;t extract from {fileName} — please fill in manually</strong>
            <span className="muted">
              📸 Scanned PDFs need OCR support —{' '}
              <button type="button" className="link" onClick={onOpenOcr}>
                Install
              </button>
            </span>
          </div>
          <button type="button" onClick={onBrowse}>
            Try another
          </button>
        </>
      )}
    </div>
  );
}

function DependentBox({
  dependent,
  onChange,
  onRemove,
}: {
  dependent: Dependent;
  onChange: (next: Dependent) => void;
  onRemove: () => void;
}) {
  const field = (key: keyof Dependent, label: string, placeholder?: string, type = 'text') => (
    <label className="onboarding-field">
      {label}
      <input
        type={type}
        value={dependent[key]}
        placeholder={placeholder}
        onChange={(event) => onChange({ ...dependent, [key]: event.target.value })}
      />
    </label>
  );
  return (
    <fieldset className="onboarding-dependent">
      <legend>Dependent</legend>
      <button type="button" className="onboarding-remove" onClick={onRemove}>
        Remove
      </button>
      <div className="onboarding-grid">
        {field('name', 'Full name', 'Child name')}
        {field('relationship', 'Relationship', 'Son, Daughter...')}
        {field('ssn', 'SSN', 'XXX-XX-XXXX')}
        {field('dob', 'Date of birth', undefined, 'date')}
      </div>
    </fieldset>
  );
}

export function ProfileStep({ wizard, onOpenOcr }: { wizard: OnboardingController; onOpenOcr: () => void }) {
  const { data, setField, update } = wizard;
  const [status, setStatus] = useState<ImportStatus>(data.importedFilePath ? 'processing' : 'none');
  const [progress, setProgress] = useState('');
  const [years, setYears] = useState<number[]>([]);
  const dataRef = useRef(data);
  dataRef.current = data;
  const request = useRef(0);
  const started = useRef(false);
  const currentYear = new Date().getFullYear();

  useEffect(() => {
    invoke('supported_tax_years')
      .then((found) => setYears([...found].map(Number).sort((a, b) => b - a)))
      .catch(() => setYears([]));
  }, []);

  const extract = useCallback(
    async (path: string, password?: string) => {
      const id = ++request.current;
      setStatus('processing');
      setProgress('');
      const before = dataRef.current;
      const stop = await listen('extraction-progress', (payload) => {
        const event = payload as ExtractionProgress;
        if (id !== request.current) return;
        const pages = event.pages ? ` (page ${event.page ?? 0} of ${event.pages})` : '';
        if (event.message) setProgress(`${event.message}${pages}`);
      });
      try {
        const result = await invoke('import_previous_return', {
          path,
          data: before as unknown as Json,
          ...(password !== undefined ? { password } : {}),
        });
        if (id !== request.current) return;
        if (result.status === 'done') update((current) => mergeUntouched(current, before, result.data));
        setStatus(result.status);
      } catch {
        if (id === request.current) setStatus('failed');
      } finally {
        stop();
      }
    },
    [update],
  );

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    if (data.importedFilePath) void extract(data.importedFilePath);
  }, [data.importedFilePath, extract]);

  const browse = async () => {
    const path = await pickPreviousReturn('Select a previous tax return');
    if (!path) return;
    update((current) => ({ ...current, importedFilePath: path, importedFileName: fileNameOf(path) }));
    void extract(path);
  };

  const dropped = async (file: File) => {
    update((current) => ({ ...current, importedFilePath: null, importedFileName: file.name }));
    try {
      const path = await keepDroppedReturn(file);
      update((current) => ({ ...current, importedFilePath: path, importedFileName: file.name }));
      void extract(path);
    } catch (error) {
      appLog.warn('onboarding', 'Dropped file not kept:', String(error));
      setStatus('failed');
    }
  };

  const setStatusField = (value: FilingStatus) => setField('filingStatus', value);
  const toggle = <T,>(list: T[], value: T) =>
    list.includes(value) ? list.filter((item) => item !== value) : [...list, value];
  const years_ = years.length > 0 ? years : [data.taxYear];
  const married = isMarried(data.filingStatus);

  return (
    <form
      className="onboarding-step onboarding-profile"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        if (profileComplete(data)) wizard.next();
      }}
    >
      <h1>Your filing profile</h1>
      <p>Tell us about your tax situation so we can build your personalized checklist.</p>
      <ImportStatusArea
        status={status}
        fileName={data.importedFileName ?? ''}
        progress={progress}
        onBrowse={() => void browse()}
        onDropFile={(file) => void dropped(file)}
        onUnlock={(password) => data.importedFilePath && void extract(data.importedFilePath, password)}
        onOpenOcr={onOpenOcr}
      />

      <label className="onboarding-field">
        What tax year are you filing for?
        <select value={data.taxYear} autoFocus onChange={(event) => setField('taxYear', Number(event.target.value))}>
          {years_.map((year) => (
            <option key={year} value={year}>
              {taxYearLabel(year)}
            </option>
          ))}
        </select>
      </label>
      <p className="muted onboarding-hint">
        Pick the year you earned the income, not the year you&apos;re filing. Most people filing in {currentYear} are
        filing their <strong>{currentYear - 1}</strong> return.
      </p>

      <label className="onboarding-field">
        Filing status
        <select value={data.filingStatus} onChange={(event) => setStatusField(event.target.value as FilingStatus)}>
          {FILING_STATUSES.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </label>

      <fieldset className="onboarding-people">
        <legend>Primary taxpayer</legend>
        <div className="onboarding-grid">
          <label className="onboarding-field">
            First name
            <input
              value={data.primaryFirstName}
              placeholder="Jane"
              onChange={(event) => setField('primaryFirstName', event.target.value)}
            />
          </label>
          <label className="onboarding-field">
            Last name
            <input
              value={data.primaryLastName}
              placeholder="Smith"
              onChange={(event) => setField('primaryLastName', event.target.value)}
            />
          </label>
        </div>
      </fieldset>
      {married && (
        <fieldset className="onboarding-people">
          <legend>Spouse</legend>
          <div className="onboarding-grid">
            <label className="onboarding-field">
              First name
              <input
                value={data.spouseFirstName}
                placeholder="John"
                onChange={(event) => setField('spouseFirstName', event.target.value)}
              />
            </label>
            <label className="onboarding-field">
              Last name
              <input
                value={data.spouseLastName}
                placeholder="Smith"
                onChange={(event) => setField('spouseLastName', event.target.value)}
              />
            </label>
          </div>
        </fieldset>
      )}

      <fieldset className="onboarding-people">
        <legend>Dependents</legend>
        {data.dependents.length === 0 && <p className="muted">No dependents added</p>}
        {data.dependents.map((dependent) => (
          <DependentBox
            key={dependent.id}
            dependent={dependent}
            onChange={(next) =>
              update((current) => ({
                ...current,
                dependents: current.dependents.map((item) => (item.id === next.id ? next : item)),
              }))
            }
            onRemove={() =>
              update((current) => ({
                ...current,
                dependents: current.dependents.filter((item) => item.id !== dependent.id),
              }))
            }
          />
        ))}
        <button
          type="button"
          onClick={() =>
            update((current) => ({
              ...current,
              dependents: [
                ...current.dependents,
                { id: crypto.randomUUID(), name: '', ssn: '', dob: '', relationship: '' },
              ],
            }))
          }
        >
          + Add dependent
        </button>
      </fieldset>

      <fieldset className="onboarding-toggles">
        <legend>
          Income types <span className="required">*</span>
        </legend>
        <div className="onboarding-income">
          {INCOME_TYPES.map((type) => {
            const on = data.incomeTypes.includes(type.value);
            return (
              <button
                key={type.value}
                type="button"
                aria-pressed={on}
                className={`onboarding-card ${on ? 'selected' : ''}`}
                onClick={() =>
                  update((current) => ({ ...current, incomeTypes: toggle(current.incomeTypes, type.value) }))
                }
              >
                <span className="onboarding-card-title">{type.label}</span>
                <span className="muted">{type.description}</span>
              </button>
            );
          })}
        </div>
      </fieldset>

      <fieldset className="onboarding-toggles">
        <legend>
          State(s) to file <span className="required">*</span>
        </legend>
        <div className="onboarding-states">
          {STATES.map((state) => {
            const on = data.states.includes(state);
            return (
              <button
                key={state}
                type="button"
                aria-pressed={on}
                className={on ? 'selected' : ''}
                onClick={() => update((current) => ({ ...current, states: toggle(current.states, state) }))}
              >
                {state}
              </button>
            );
          })}
        </div>
      </fieldset>

      <div className="onboarding-buttons">
        <button type="button" onClick={wizard.back}>
          Back
        </button>
        <span className="onboarding-buttons-gap" />
        <button type="submit" className="primary" disabled={!profileComplete(data)}>
          Continue
        </button>
      </div>
    </form>
  );
}
