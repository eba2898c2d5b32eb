// A diagnostics switch for checking that a failing page stays contained: when the session
// storage key "ombrel:fail-page" names the page being drawn, drawing it throws. Nothing sets
// the key but a person (or a test) diagnosing the error boundaries.
export const FAIL_PAGE_KEY = 'ombrel:fail-page';

export function throwIfPageShouldFail(page: string): void {
  let target: string | null = null;
  try {
    target = window.sessionStorage.getItem(FAIL_PAGE_KEY);
  } catch {
    return;
  }
  if (target === page) throw new Error(`Diagnostic failure requested for the page "${page}"`);
}
