import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// Component tests in a simulated DOM; the browser tests (tests/*.test.mjs) run separately
// against the real server in Chromium.
export default defineConfig({
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['tests/components/**/*.test.{ts,tsx}'],
  },
});
