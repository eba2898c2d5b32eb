// The page's content security policy, built from csp.config.json and the build's tax-rules
// manifest origin. Directives keep this order.
import { readFileSync } from 'node:fs';

export function contentSecurityPolicy(env = process.env) {
  const config = JSON.parse(readFileSync(new URL('./csp.config.json', import.meta.url), 'utf8'));
  const [anthropic, openRouter, ...gemini] = config.connectSrc;
  const manifest = (env.OMBREL_RULES_MANIFEST_ORIGIN ?? '').trim();
  const connect = [anthropic, openRouter, ...(manifest ? [manifest] : []), ...gemini];
  return [
    "default-src 'self'",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    ["img-src 'self' data:", ...config.imgSrc].join(' '),
    ["connect-src 'self'", ...connect].join(' '),
  ].join('; ');
}
