// The first-run wizard: welcome, working folder, previous return, filing profile, mode and
// confirmation. Each step is a form, so Enter continues; Escape never discards anything.
import { useState, type FormEvent, type ReactNode } from 'react';
import { dialogs, invoke, paths } from '../../bridge';
import { pickFolder } from '../hostDialogs';
import { Modal } from '../Modal';
import { ProfileStep } from './ProfileStep';
import {
  DEFAULT_FOLDER_NOTE,
  DEFAULT_FOLDER_SUFFIX,
  fileNameOf,
  filingStatusLabel,
  INCOME_TYPES,
  isMarried,
  STEPS,
  type WorkingFolder,
} from './onboardingData';
import { fileDropHandlers, keepDroppedReturn } from './droppedReturn';
import { pickPreviousReturn } from './pickPreviousReturn';
import { useOnboarding, type OnboardingController } from './useOnboarding';

function StepForm({
  onContinue,
  children,
  className,
}: {
  onContinue: () => void;
  children: ReactNode;
  className?: string;
}) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onContinue();
  };
  return (
    <form className={`onboarding-step ${className ?? ''}`} onSubmit={submit} noValidate>
      {children}
    </form>
  );
}

function StepButtons({
  onBack,
  continueLabel = 'Continue',
  continueDisabled = false,
  continueFocused = false,
  extra,
  backDisabled = false,
}: {
  onBack?: () => void;
  continueLabel?: ReactNode;
  continueDisabled?: boolean;
  continueFocused?: boolean;
  extra?: ReactNode;
  backDisabled?: boolean;
}) {
  return (
    <div className="onboarding-buttons">
      {onBack && (
        <button type="button" onClick={onBack} disabled={backDisabled}>
          Back
        </button>
      )}
      <span className="onboarding-buttons-gap" />
      {extra}
      <button type="submit" className="primary" disabled={continueDisabled} autoFocus={continueFocused}>
        {continueLabel}
      </button>
    </div>
  );
}

function ProgressBar({ step }: { step: number }) {
  const labelled = STEPS.slice(1);
  return (
    <nav className="onboarding-progress" aria-label="Onboarding progress">
      <ol>
        {labelled.map((item, index) => {
          const number = index + 1;
          const state = number < step ? 'done' : number === step ? 'current' : 'todo';
          return (
            <li key={item.id} className={state} aria-current={state === 'current' ? 'step' : undefined}>
              <span className="onboarding-progress-dot" aria-hidden="true">
                {state === 'done' ? '✓' : number}
              </span>
              <span>{item.label}</span>
            </li>
          );
        })}
      </ol>
      <div className="onboarding-progress-track" aria-hidden="true">
        <div className="onboarding-progress-fill" style={{ width: `${((step - 1) / 4) * 100}%` }} />
      </div>
    </nav>
  );
}

function WelcomeStep({ wizard }: { wizard: OnboardingController }) {
  return (
    <StepForm onContinue={wizard.next} className="onboarding-welcome">
      <h1>Welcome to Ombrel</h1>
      <p className="onboarding-tagline">Your AI tax concierge</p>
      <p>
        Ombrel guides you through preparing your 2025 tax return — from gathering documents to filing. We&apos;ll start
        by learning a bit about your tax situation.
      </p>
      <ul className="onboarding-features">
        <li>
          <span aria-hidden="true">🗂️</span> Organize Documents
        </li>
        <li>
          <span aria-hidden="true">✨</span> AI Guidance
        </li>
        <li>
          <span aria-hidden="true">✅</span> File with Confidence
        </li>
      </ul>
      <button type="submit" className="primary onboarding-start" autoFocus>
        Get Started
      </button>
    </StepForm>
  );
}

function DirectoryStep({ wizard, onAdopted }: { wizard: OnboardingController; onAdopted: () => void }) {
  const { data, setField } = wizard;
  const [opening, setOpening] = useState(false);
  const [checking, setChecking] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const [existing, setExisting] = useState<WorkingFolder | null>(null);
  const blank = data.workingDirectory.trim() === '';

  const choose = (path: string) => {
    setRefusal(null);
    setExisting(null);
    setField('workingDirectory', path);
  };

  const browse = async () => {
    setOpening(true);
    try {
      const chosen = await pickFolder('Choose your tax working directory', data.workingDirectory);
      if (chosen && chosen.trim() !== '') choose(chosen);
    } catch {
      // A picker that fails leaves the folder as it was.
    } finally {
      setOpening(false);
    }
  };

  const chooseDefault = async () => {
    let home = '';
    try {
      home = (await paths.homeDir()).replace(/\/+$/, '');
    } catch {
      home = '';
    }
    choose(home ? `${home}${DEFAULT_FOLDER_SUFFIX}` : DEFAULT_FOLDER_NOTE);
  };

  const proceed = async () => {
    if (blank || checking) return;
    setChecking(true);
    setRefusal(null);
    try {
      const folder = await invoke('check_working_directory', { path: data.workingDirectory.trim() });
      if (folder.existingWorkspace) {
        setExisting(folder);
        return;
      }
      if (folder.path !== data.workingDirectory) setField('workingDirectory', folder.path);
      wizard.next();
    } catch (error) {
      setRefusal(String(error));
    } finally {
      setChecking(false);
    }
  };

  const adopt = async () => {
    if (!existing) return;
    setRefusal(null);
    try {
      await invoke('use_existing_workspace', { path: existing.path });
      onAdopted();
    } catch (error) {
      setRefusal(String(error));
    }
  };

  const found = existing?.existingWorkspace;
  return (
    <StepForm onContinue={() => void proceed()}>
      <h1>Choose your working directory</h1>
      <p>
        This is where Ombrel will store your tax documents, imported files, and your completed checklist. Pick a
        location you can easily find.
      </p>
      <div className="onboarding-box" aria-live="polite">
        {blank ? (
          <>
            <strong>No directory selected</strong>
            <span className="muted">Click Browse or use the default location</span>
          </>
        ) : (
          <>
            <span className="muted">Selected directory</span>
            <code className="onboarding-path">{data.workingDirectory}</code>
          </>
        )}
      </div>
      {!dialogs.available() && (
        <label className="onboarding-field">
          Folder path
          <input
            type="text"
            value={data.workingDirectory}
            placeholder={DEFAULT_FOLDER_NOTE}
            spellCheck={false}
            autoFocus
            onChange={(event) => choose(event.target.value)}
          />
        </label>
      )}
      <div className="onboarding-row">
        <button type="button" onClick={() => void browse()} disabled={opening} autoFocus={dialogs.available()}>
          {opening ? 'Opening...' : 'Browse...'}
        </button>
        <button type="button" onClick={() => void chooseDefault()}>
          Use Default
        </button>
      </div>
      <p className="muted onboarding-note">Default: {DEFAULT_FOLDER_NOTE}</p>
      {refusal && (
        <p role="alert" className="onboarding-error">
          {refusal}
        </p>
      )}
      {found && (
        <div className="onboarding-existing" role="status">
          <p>
            <strong>This folder already holds a tax workspace</strong>
            {found.taxYear ? ` for ${found.taxYear}` : ''}
            {found.primaryName ? ` (${found.primaryName})` : ''}. Ombrel will keep it as it is: use it, or choose
            another folder.
          </p>
          <button type="button" className="primary" onClick={() => void adopt()} autoFocus>
            Use this workspace
          </button>
        </div>
      )}
      <StepButtons onBack={wizard.back} continueDisabled={blank || checking || found != null} />
    </StepForm>
  );
}

function ImportStep({ wizard }: { wizard: OnboardingController }) {
  const { data, update } = wizard;
  const [over, setOver] = useState(false);
  const [refused, setRefused] = useState('');
  const choose = async () => {
    const path = await pickPreviousReturn('Select your previous tax return');
    if (path) {
      setRefused('');
      update((current) => ({ ...current, importedFilePath: path, importedFileName: fileNameOf(path) }));
    }
  };
  const drop = fileDropHandlers((file) => {
    keepDroppedReturn(file)
      .then((path) => {
        setRefused('');
        update((current) => ({ ...current, importedFilePath: path, importedFileName: file.name }));
      })
      .catch((error: unknown) => setRefused(error instanceof Error ? error.message : String(error)));
  }, setOver);
  const skip = () => {
    update((current) => ({ ...current, importedFilePath: null, importedFileName: null }));
    wizard.next();
  };
  return (
    <StepForm onContinue={data.importedFilePath ? wizard.next : skip}>
      <h1>Do you have a previous tax return?</h1>
      <p>
        Upload a previous tax return and Ombrel will automatically fill in your filing profile. You can also skip this
        and enter your information manually.
      </p>
      <button
        type="button"
        className={`onboarding-drop${over ? ' drop-over' : ''}`}
        onClick={() => void choose()}
        autoFocus
        {...drop}
      >
        <span className="onboarding-drop-icon" aria-hidden="true">
          📄
        </span>
        <strong>
          {data.importedFilePath ? 'Click to choose a different file' : 'Click to select your previous tax return'}
        </strong>
        <span className="muted">Supports PDF, Markdown, and text files</span>
      </button>
      {refused && (
        <p className="onboarding-error" role="alert">
          {refused}
        </p>
      )}
      {data.importedFileName && (
        <div className="onboarding-box onboarding-ready" role="status">
          <strong>{data.importedFileName}</strong>
          <span>Ready — Ombrel will extract your profile on the next step</span>
        </div>
      )}
      <StepButtons onBack={wizard.back} continueLabel={data.importedFilePath ? 'Continue' : 'Skip'} />
    </StepForm>
  );
}

const MODES = [
  {
    value: 'document-prep' as const,
    title: 'With a Tax Professional',
    subtitle: 'Document Prep mode',
    text: 'Gather and organize your documents so your tax pro has everything they need. Ombrel builds your checklist, tracks what\u2019s missing, and keeps everything in one place.',
    points: [
      'Personalized document checklist',
      'Track upload status for each item',
      'Export organized package for your tax pro',
    ],
  },
  {
    value: 'full-service' as const,
    title: 'On My Own',
    subtitle: 'Full Service mode',
    text: 'Complete your return with AI guidance. Ombrel walks you through every section of your 1040, helps you find deductions, and calculates your refund in real time.',
    points: [
      'Step-by-step return walkthrough',
      'Real-time refund/balance-due estimate',
      'AI explains every line and deduction',
    ],
  },
];

function ModeStep({ wizard }: { wizard: OnboardingController }) {
  const { data, setField } = wizard;
  return (
    <StepForm onContinue={wizard.next}>
      <h1>How are you filing?</h1>
      <p>Choose how you&apos;d like to use Ombrel this year.</p>
      <div className="onboarding-modes" role="radiogroup" aria-label="Filing mode">
        {MODES.map((mode) => {
          const selected = data.mode === mode.value;
          return (
            <button
              key={mode.value}
              type="button"
              role="radio"
              aria-checked={selected}
              autoFocus={selected}
              className={`onboarding-card ${selected ? 'selected' : ''}`}
              onClick={() => setField('mode', mode.value)}
            >
              <span className="onboarding-card-title">{mode.title}</span>
              <span className="muted">{mode.subtitle}</span>
              <span>{mode.text}</span>
              <ul>
                {mode.points.map((point) => (
                  <li key={point}>{point}</li>
                ))}
              </ul>
              {selected && <span className="onboarding-selected">Selected</span>}
            </button>
          );
        })}
      </div>
      <StepButtons onBack={wizard.back} />
    </StepForm>
  );
}

function ConfirmStep({ wizard }: { wizard: OnboardingController }) {
  const { data, completing, completionError } = wizard;
  const primary = `${data.primaryFirstName} ${data.primaryLastName}`.trim();
  const spouse = `${data.spouseFirstName} ${data.spouseLastName}`.trim();
  const incomeLabels = INCOME_TYPES.filter((type) => data.incomeTypes.includes(type.value)).map((type) => type.label);
  const rows: [string, string][] = [
    ['Filing status', filingStatusLabel(data.filingStatus)],
    ['Primary taxpayer', primary || '—'],
    ...(isMarried(data.filingStatus) ? ([['Spouse', spouse || '—']] as [string, string][]) : []),
    ['Dependents', data.dependents.length > 0 ? data.dependents.map((d) => d.name).join(', ') : 'None'],
    ['Income types', incomeLabels.length > 0 ? incomeLabels.join(', ') : 'None selected'],
    ['State(s)', data.states.length > 0 ? data.states.join(', ') : 'None selected'],
    ['Filing mode', data.mode === 'full-service' ? 'Full Service (self-file)' : 'Document Prep (with tax pro)'],
    ['Working directory', data.workingDirectory || '—'],
  ];
  return (
    <StepForm onContinue={() => void (completing ? undefined : wizard.complete())}>
      <h1>Everything look right?</h1>
      <p>Review your filing profile before we generate your personalized checklist.</p>
      <section className="onboarding-summary" aria-labelledby="onboarding-summary-heading">
        <h2 id="onboarding-summary-heading">Filing Profile — {data.taxYear}</h2>
        <dl>
          {rows.map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      </section>
      <div className="onboarding-box onboarding-generate-note">
        <strong>Generate My Checklist</strong>
        <span>
          Ombrel will create a personalized {data.taxYear} tax checklist based on your income types and filing status.
          {completing ? ' This may take a moment...' : ''}
        </span>
      </div>
      {completionError && (
        <p role="alert" className="onboarding-error">
          {completionError}
        </p>
      )}
      <StepButtons
        onBack={wizard.back}
        backDisabled={completing}
        continueDisabled={completing}
        continueFocused
        continueLabel={
          completing ? (
            <>
              <span className="spinner spinner-small" aria-hidden="true" /> Generating...
            </>
          ) : (
            'Generate My Checklist'
          )
        }
      />
    </StepForm>
  );
}

function ResumeDialog({ wizard }: { wizard: OnboardingController }) {
  const prompt = wizard.resumePrompt;
  if (!prompt) return null;
  const when = prompt.updatedAt ? new Date(prompt.updatedAt).toLocaleString() : '';
  return (
    <Modal title="Resume where you left off?" className="onboarding-resume">
      <p>
        We saved your onboarding progress on <strong>{when}</strong>. Pick up at the previous step or start over.
      </p>
      <div className="modal-actions">
        <button type="button" onClick={wizard.discardResume}>
          Start over
        </button>
        <button type="button" onClick={wizard.discardResume}>
          Discard saved draft and start fresh
        </button>
        <button type="button" className="primary" onClick={wizard.acceptResume} autoFocus>
          Resume
        </button>
      </div>
    </Modal>
  );
}

export function OnboardingWizard({ onComplete, onOpenOcr }: { onComplete: () => void; onOpenOcr: () => void }) {
  const wizard = useOnboarding(onComplete);
  const { step } = wizard;
  return (
    <main className="onboarding">
      <div className="onboarding-panel">
        {step >= 1 && <ProgressBar step={step} />}
        {step === 0 && <WelcomeStep wizard={wizard} />}
        {step === 1 && <DirectoryStep wizard={wizard} onAdopted={onComplete} />}
        {step === 2 && <ImportStep wizard={wizard} />}
        {step === 3 && <ProfileStep wizard={wizard} onOpenOcr={onOpenOcr} />}
        {step === 4 && <ModeStep wizard={wizard} />}
        {step === 5 && <ConfirmStep wizard={wizard} />}
      </div>
      <ResumeDialog wizard={wizard} />
    </main>
  );
}
