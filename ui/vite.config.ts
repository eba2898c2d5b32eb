import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
// @ts-expect-error plain ES module shared with the browser tests
import { contentSecurityPolicy } from './csp.mjs';

// Every built HTML page carries the policy as a meta tag: the window's custom scheme cannot
// send response headers, and browser mode sends the same value as a header as well.
function securityPolicyMeta(): Plugin {
  return {
    name: 'ombrel-security-policy',
    transformIndexHtml(html) {
      const tag = `<meta http-equiv="Content-Security-Policy" content="${contentSecurityPolicy()}" />`;
      return html.replace('<!-- content-security-policy -->', tag);
    },
  };
}

export default defineConfig({
  plugins: [react(), securityPolicyMeta()],
  build: {
    outDir: process.env.OMBREL_UI_OUT_DIR || 'dist',
    emptyOutDir: true,
    // No inline scripts: the policy allows scripts from the page's own origin only.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    sourcemap: false,
  },
});
