// The wizard's controller: the current step and data, the start-up draft check with its resume
// prompt, the draft saved 500 ms after the last change, and completion through the core.
import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke, type Json } from '../../bridge';
import { appLog } from '../appLog';
import { initialOnboardingData, LAST_STEP, STEPS, stepIndex, type OnboardingData } from './onboardingData';

export const DRAFT_SAVE_DELAY_MS = 500;

export interface ResumePrompt {
  step: number;
  data: OnboardingData;
  updatedAt: string;
}

interface Draft {
  step?: unknown;
  data?: Partial<OnboardingData>;
  updatedAt?: string;
}

function draftKey(step: number, data: OnboardingData): string {
  return JSON.stringify([step, data]);
}

export function useOnboarding(onComplete: () => void) {
  const [step, setStep] = useState(0);
  const [data, setData] = useState<OnboardingData>(() => initialOnboardingData());
  const [completing, setCompleting] = useState(false);
  const [completionError, setCompletionError] = useState<string | null>(null);
  const [resumePrompt, setResumePrompt] = useState<ResumePrompt | null>(null);
  const [draftChecked, setDraftChecked] = useState(false);
  const dataRef = useRef(data);
  dataRef.current = data;
  // What the saved draft (or, before any save, the untouched wizard) holds: a draft is written
  // only for a change, so opening the wizard or starting over leaves no draft behind.
  const savedDraft = useRef(draftKey(0, data));

  // Start-up draft check, once.
  useEffect(() => {
    let cancelled = false;
    void (async () => {
      try {
        const onboarded = await invoke('is_onboarded');
        if (onboarded) return;
        const draft = (await invoke('load_onboarding_draft')) as Draft | null;
        const index = draft ? stepIndex(draft.step) : -1;
        if (draft && index >= 0 && !cancelled) {
          setResumePrompt({
            step: index,
            data: { ...initialOnboardingData(), ...(draft.data ?? {}) },
            updatedAt: draft.updatedAt ?? '',
          });
        }
      } catch (error) {
        appLog.error('useOnboarding', 'Resume check failed:', String(error));
      } finally {
        if (!cancelled) setDraftChecked(true);
      }
    })();
    return () => {
      cancelled = true;
    };
  }, []);

  // Draft auto-save, 500 ms after the last change of the step or the data.
  useEffect(() => {
    if (!draftChecked || resumePrompt || completing) return undefined;
    const key = draftKey(step, data);
    if (key === savedDraft.current) return undefined;
    const timer = setTimeout(() => {
      savedDraft.current = key;
      invoke('save_onboarding_draft', { step: STEPS[step].id, data: data as unknown as Json }).catch((error: unknown) =>
        appLog.error('useOnboarding', 'Draft save failed:', String(error)),
      );
    }, DRAFT_SAVE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [step, data, draftChecked, resumePrompt, completing]);

  const next = useCallback(() => setStep((current) => Math.min(current + 1, LAST_STEP)), []);
  const back = useCallback(() => setStep((current) => Math.max(current - 1, 0)), []);
  const setField = useCallback(<K extends keyof OnboardingData>(name: K, value: OnboardingData[K]) => {
    setData((current) => ({ ...current, [name]: value }));
  }, []);
  const update = useCallback((change: (current: OnboardingData) => OnboardingData) => setData(change), []);

  const acceptResume = useCallback(() => {
    if (!resumePrompt) return;
    savedDraft.current = draftKey(resumePrompt.step, resumePrompt.data);
    setData(resumePrompt.data);
    setStep(resumePrompt.step);
    setResumePrompt(null);
  }, [resumePrompt]);

  const discardResume = useCallback(() => {
    setResumePrompt(null);
    invoke('clear_onboarding_draft').catch((error: unknown) =>
      appLog.error('useOnboarding', 'Discard draft failed:', String(error)),
    );
  }, []);

  const complete = useCallback(async () => {
    setCompleting(true);
    setCompletionError(null);
    try {
      const data = dataRef.current;
      const result = await invoke('finish_onboarding', {
        workingDirectory: data.workingDirectory.trim(),
        data: data as unknown as Json,
      });
      appLog.info('onboarding', 'Onboarding complete; checklist from', result.checklistSource);
      setCompleting(false);
      onComplete();
    } catch (error) {
      appLog.error('onboarding', 'Completion failed:', String(error));
      setCompletionError(`Error: ${String(error)}`);
      setCompleting(false);
    }
  }, [onComplete]);

  return {
    step,
    data,
    completing,
    completionError,
    resumePrompt,
    draftChecked,
    next,
    back,
    setField,
    update,
    acceptResume,
    discardResume,
    complete,
  };
}

export type OnboardingController = ReturnType<typeof useOnboarding>;
