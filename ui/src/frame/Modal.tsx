// A modal dialog drawn above everything, labelled by its title. It takes the keyboard focus when
// it opens. With `onClose` it ends with a "Close" button; Escape calls `onEscape`, or `onClose`
// when only that is given. Without either the dialog closes only through its own buttons.
import { useEffect, useId, useRef, type ReactNode } from 'react';

interface ModalProps {
  title: string;
  children: ReactNode;
  className?: string;
  onClose?: () => void;
  onEscape?: () => void;
}

export function Modal({ title, children, className, onClose, onEscape }: ModalProps) {
  const titleId = useId();
  const dialog = useRef<HTMLDivElement>(null);

  useEffect(() => {
    dialog.current?.focus();
  }, []);

  const escape = onEscape ?? onClose;
  useEffect(() => {
    if (!escape) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      escape();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [escape]);

  return (
    <div className="modal-backdrop">
      <div
        ref={dialog}
        tabIndex={-1}
        className={`modal ${className ?? ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        <h2 id={titleId}>{title}</h2>
        {children}
        {onClose && (
          <div className="modal-actions">
            <button type="button" onClick={onClose}>
              Close
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
