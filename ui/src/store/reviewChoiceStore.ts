import { create } from "zustand";
import { DEFAULT_MULTI_PV, DEFAULT_THINK_TIME_MS } from "../views/review/pvFormat";

// The think time and candidate count the user chose for review. They live outside the panel: the
// panel is made anew whenever the session under the board changes (another record, a game ended),
// and the user's choice must outlast it.
export const reviewChoiceStore = create<{
  multiPv: number;
  thinkTimeMs: number;
  setMultiPv(count: number): void;
  setThinkTimeMs(ms: number): void;
}>()((set) => ({
  multiPv: DEFAULT_MULTI_PV,
  thinkTimeMs: DEFAULT_THINK_TIME_MS,
  setMultiPv: (multiPv) => set({ multiPv }),
  setThinkTimeMs: (thinkTimeMs) => set({ thinkTimeMs }),
}));
