// A modal dialog drawn above everything, labelled by its title.
import { useId, type ReactNode } from 'react';

export function Modal({ title, children, className }: { title: string; children: ReactNode; className?: string }) {
  const titleId = useId();
  return (
    <div className="modal-backdrop">
      <div className={`modal ${className ?? ''}`} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 id={titleId}>{title}</h2>
        {children}
      </div>
    </div>
  );
}
