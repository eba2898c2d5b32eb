// A modal dialog drawn above everything, labelled by its title. With `onClose` it ends with a
// "Close" button; without one the dialog closes only through its own buttons.
import { useId, type ReactNode } from 'react';

interface ModalProps {
  title: string;
  children: ReactNode;
  className?: string;
  onClose?: () => void;
}

export function Modal({ title, children, className, onClose }: ModalProps) {
  const titleId = useId();
  return (
    <div className="modal-backdrop">
      <div className={`modal ${className ?? ''}`} role="dialog" aria-modal="true" aria-labelledby={titleId}>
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
