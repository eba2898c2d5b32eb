// The page's content security policy, built from csp.config.json. Directives keep this order.
import { readFileSync } from 'node:fs';

export function contentSecurityPolicy() {
  const config = JSON.parse(readFileSync(new URL('./csp.config.json', import.meta.url), 'utf8'));
  return [
    "default-src 'self'",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    ["img-src 'self' data:", ...config.imgSrc].join(' '),
    ["connect-src 'self'", ...config.connectSrc].join(' '),
  ].join('; ');
}
