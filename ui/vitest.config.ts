import { defineConfig } from "vitest/config";

// Unit tests: plain modules in Node; component tests name the happy-dom page in their first line;
// the journeys in tests/e2e drive the real page.
export default defineConfig({
  test: {
    environment: "node",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
  },
});
