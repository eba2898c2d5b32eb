// A page or panel whose content has not been built yet: it names itself and says what it
// will hold, so the navigation around it can already be used.
import type { ReactNode } from 'react';

export function PlaceholderPage({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="placeholder-page">
      <h1>{title}</h1>
      <p>{children}</p>
    </div>
  );
}
