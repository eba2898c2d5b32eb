// The shell's pages: their navigation buttons and the names their error boundaries report.

export type PageId = 'checklist' | 'voice' | 'agents' | 'ai-guided' | 'review' | 'settings';

export interface PageInfo {
  id: PageId;
  // Absent for pages reached only by navigation ("review").
  button?: string;
  section: string;
}

export const PAGES: readonly PageInfo[] = [
  { id: 'checklist', button: 'Checklist', section: 'Checklist' },
  { id: 'voice', button: 'Voice Advisor', section: 'Voice Advisor' },
  { id: 'agents', button: 'Agent Tasks', section: 'Agent Tasks' },
  { id: 'ai-guided', button: 'AI Tax Advisor', section: 'AI Tax Advisor' },
  { id: 'review', section: 'Review' },
  { id: 'settings', button: 'AI Settings', section: 'Settings' },
];

export function isPageId(value: unknown): value is PageId {
  return typeof value === 'string' && PAGES.some((page) => page.id === value);
}

export function pageInfo(id: PageId): PageInfo {
  return PAGES.find((page) => page.id === id)!;
}

export type NavigationRequest = { page: PageId; reviewSection?: string } | null;

// Reads a "navigate:to" payload: "review:<section>" asks for the Review page at that section,
// a page name for that page; anything else is not a request.
export function readNavigation(payload: unknown): NavigationRequest {
  if (typeof payload !== 'string') return null;
  if (payload.startsWith('review:')) return { page: 'review', reviewSection: payload.slice('review:'.length) };
  return isPageId(payload) ? { page: payload } : null;
}
