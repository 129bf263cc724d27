import { defineConfig } from "vitest/config";

// Unit tests: plain modules in Node, no page; the journeys in tests/e2e drive the real page.
export default defineConfig({
  test: {
    environment: "node",
    include: ["src/**/*.test.ts"],
  },
});
