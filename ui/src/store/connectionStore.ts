import { create } from "zustand";

// What the browser page knows of its connection to the backend (services/connection.ts watches it).
// "stopped": the user quit the program from this page, which then says so and nothing else.
export type ConnectionPhase = "live" | "lost" | "checking" | "unreachable" | "restarted" | "stopped";

export interface ConnectionStore {
  phase: ConnectionPhase;
  set(phase: ConnectionPhase): void;
}

export const createConnectionStore = () =>
  create<ConnectionStore>()((set) => ({ phase: "live", set: (phase) => set({ phase }) }));

export const connectionStore = createConnectionStore();
