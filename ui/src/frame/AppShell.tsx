// The front end's root. At mount it starts the four start-up requests together, shows a
// spinner until the configuration answers, then onboarding or the main window. It owns the
// page, the dialogs' open state, the theme and the keyboard shortcuts, and listens on the bus
// for "navigate:to" and "export:open".
import { useCallback, useEffect, useRef, useState } from 'react';
import { connectHostEvents } from '../bridge';
import { ChatPanel } from '../assistant/ChatPanel';
import { DetailPanel } from '../assistant/DetailPanel';
import type { ChecklistStats } from '../assistant/ChecklistView';
import { VoiceControl } from '../assistant/VoiceControl';
import { VoiceContext } from '../assistant/voice/VoiceContext';
import { VoiceController } from '../assistant/voice/voiceController';
import { ExportDialog } from '../forms/ExportDialog';
import { OcrDialog } from '../intake/OcrDialog';
import { isOcrAvailable } from '../intake/ocr';
import { appLog } from './appLog';
import { loadAppConfig, setAppConfigValue } from './appConfig';
import { ConsentDialog } from './ConsentDialog';
import { SectionErrorBoundary } from './ErrorBoundary';
import { eventBus, EXPORT_OPEN, NAVIGATE_TO } from './eventBus';

import { NavigationBar } from './NavigationBar';
import { OnboardingWizard } from './onboarding/OnboardingWizard';
import { PageContent } from './PageContent';
import { pageInfo, readNavigation, type PageId } from './pages';
import type { SectionRequest } from '../forms/ReviewPage';
import { matchShortcut, typedIntoTextField, type ShortcutAction } from './shortcuts';
import { startUp, type RulesUpdate } from './startup';
import { applyTheme, asTheme, watchSystemTheme, type Theme } from './theme';

const NO_STATS: ChecklistStats = { total: 0, checked: 0, percent: 0 };

// The voice conversation is made once here and lives as long as the window, across pages.
export function AppShell() {
  const [voice] = useState(() => new VoiceController());
  return (
    <VoiceContext.Provider value={voice}>
      <Shell voice={voice} />
    </VoiceContext.Provider>
  );
}

function Shell({ voice }: { voice: VoiceController }) {
  const [onboarded, setOnboarded] = useState<boolean | null>(null);
  const [page, setPage] = useState<PageId>('checklist');
  const [reviewRequest, setReviewRequest] = useState<SectionRequest | null>(null);
  const [chatOpen, setChatOpen] = useState(false);
  const [exportOpen, setExportOpen] = useState(false);
  const [stats, setStats] = useState<ChecklistStats>(NO_STATS);
  const [rulesUpdate, setRulesUpdate] = useState<RulesUpdate | null>(null);
  const [ocrAvailable, setOcrAvailable] = useState<boolean | null>(null);
  const [ocrDialogOpen, setOcrDialogOpen] = useState(false);
  const [consentOpen, setConsentOpen] = useState(false);
  const [theme, setTheme] = useState<Theme>('system');
  const started = useRef(false);
  const onboardedRef = useRef<boolean | null>(null);
  const voiceRef = useRef(voice);
  onboardedRef.current = onboarded;

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    connectHostEvents();
    startUp({
      onOcr: setOcrAvailable,
      onRulesUpdate: setRulesUpdate,
      onConfig: (config) => {
        if (!config) {
          setOnboarded(false);
          return;
        }
        setTheme(asTheme(config.theme));
        const isOnboarded = config.onboarded === true;
        if (isOnboarded && config.aiConsentGiven === undefined) setConsentOpen(true);
        setOnboarded(isOnboarded);
      },
    });
  }, []);

  // The theme now and whenever the system's preference changes while "system" is chosen.
  useEffect(() => {
    applyTheme(theme);
    return theme === 'system' ? watchSystemTheme(() => applyTheme('system')) : undefined;
  }, [theme]);

  const chooseTheme = (next: Theme) => {
    setTheme(next);
    setAppConfigValue('theme', next).catch((error: unknown) =>
      appLog.warn('app', 'saving the theme failed:', String(error)),
    );
  };

  const navigate = useCallback((payload: unknown) => {
    const request = readNavigation(payload);
    if (!request) return;
    setPage(request.page);
    const section = request.reviewSection;
    // A plain page request leaves an open review page as it is and starts a new one fresh.
    setReviewRequest((previous) =>
      section === undefined ? null : { section, sequence: (previous?.sequence ?? 0) + 1 },
    );
  }, []);

  useEffect(() => {
    const stops = [eventBus.on(NAVIGATE_TO, navigate), eventBus.on(EXPORT_OPEN, () => setExportOpen(true))];
    return () => stops.forEach((stop) => stop());
  }, [navigate]);

  const runShortcut = useCallback((action: ShortcutAction) => {
    switch (action) {
      case 'toggle-voice':
        if (onboardedRef.current !== null) voiceRef.current.toggle();
        return;
      case 'toggle-chat':
        setChatOpen((open) => !open);
        return;
      case 'open-export':
        setExportOpen(true);
        return;
      case 'go-checklist':
        setPage('checklist');
        return;
      case 'go-voice':
        setPage('voice');
        return;
      case 'go-agents':
        setPage('agents');
        return;
    }
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (typedIntoTextField(event.target, event.key)) return;
      const shortcut = matchShortcut(event);
      if (!shortcut) return;
      event.preventDefault();
      runShortcut(shortcut.action);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [runShortcut]);

  const closeOcrDialog = () => {
    setOcrDialogOpen(false);
    setOcrAvailable(null);
    void isOcrAvailable().then(setOcrAvailable);
  };

  // The wizard has written the configuration: ask for AI consent as at start-up, then open the
  // main window.
  const finishOnboarding = () => {
    loadAppConfig()
      .then((config) => {
        if (config.aiConsentGiven === undefined) setConsentOpen(true);
      })
      .catch((error: unknown) => appLog.warn('app', 'reading the configuration failed:', String(error)))
      .finally(() => setOnboarded(true));
  };

  const showVoiceControl = !(onboarded === true && page === 'voice');
  const voiceControl = showVoiceControl ? <VoiceControl loading={onboarded === null} besideChat={chatOpen} /> : null;

  if (onboarded === null) {
    return (
      <div className="app-loading">
        <div className="spinner" role="progressbar" aria-label="Loading" />
        {voiceControl}
      </div>
    );
  }

  if (!onboarded) {
    return (
      <>
        <OnboardingWizard onComplete={finishOnboarding} onOpenOcr={() => setOcrDialogOpen(true)} />
        <OcrDialog open={ocrDialogOpen} onClose={closeOcrDialog} />
        {voiceControl}
      </>
    );
  }

  const info = pageInfo(page);
  return (
    <div className="main-window">
      <NavigationBar
        page={page}
        theme={theme}
        chatOpen={chatOpen}
        onPage={setPage}
        onToggleChat={() => setChatOpen((open) => !open)}
        onExport={() => setExportOpen(true)}
        onTheme={chooseTheme}
      />
      <main className="page-area">
        {rulesUpdate && (
          <div className="rules-banner" role="status">
            <span>
              Tax rules update available: {rulesUpdate.currentVersion} → {rulesUpdate.latestVersion}
            </span>
            <button type="button" onClick={() => setRulesUpdate(null)}>
              Dismiss
            </button>
          </div>
        )}
        <SectionErrorBoundary key={page} name={info.section}>
          <PageContent
            page={page}
            reviewRequest={reviewRequest}
            ocrAvailable={ocrAvailable}
            onStats={setStats}
            onConfigureOcr={() => setOcrDialogOpen(true)}
          />
        </SectionErrorBoundary>
      </main>
      <DetailPanel />
      <ChatPanel open={chatOpen} onClose={() => setChatOpen(false)} />
      <ExportDialog open={exportOpen} stats={stats} onClose={() => setExportOpen(false)} />
      <OcrDialog open={ocrDialogOpen} onClose={closeOcrDialog} />
      <ConsentDialog open={consentOpen} onClose={() => setConsentOpen(false)} />
      {voiceControl}
    </div>
  );
}
