// The main window's left bar: the pages, the chat panel and export, and the theme switch.
import { PAGES, type PageId } from './pages';
import { THEMES, type Theme } from './theme';

interface NavigationBarProps {
  page: PageId;
  theme: Theme;
  chatOpen: boolean;
  onPage: (page: PageId) => void;
  onToggleChat: () => void;
  onExport: () => void;
  onTheme: (theme: Theme) => void;
}

export function NavigationBar({ page, theme, chatOpen, onPage, onToggleChat, onExport, onTheme }: NavigationBarProps) {
  return (
    <nav className="main-nav" aria-label="Main navigation">
      <div className="app-title">Ombrel</div>
      <ul className="page-buttons">
        {PAGES.filter((info) => info.button).map((info) => (
          <li key={info.id}>
            <button
              type="button"
              className={info.id === page ? 'active' : ''}
              aria-current={info.id === page ? 'page' : undefined}
              onClick={() => onPage(info.id)}
            >
              {info.button}
            </button>
          </li>
        ))}
      </ul>
      <div className="nav-actions">
        <button type="button" aria-pressed={chatOpen} onClick={onToggleChat}>
          AI Chat
        </button>
        <button type="button" onClick={onExport}>
          Export
        </button>
      </div>
      <div className="theme-switch" role="group" aria-label="Theme">
        {THEMES.map((choice) => (
          <button
            key={choice.value}
            type="button"
            aria-pressed={theme === choice.value}
            className={theme === choice.value ? 'active' : ''}
            onClick={() => onTheme(choice.value)}
          >
            {choice.label}
          </button>
        ))}
      </div>
    </nav>
  );
}
