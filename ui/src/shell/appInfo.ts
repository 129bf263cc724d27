import { invoke } from "../bridge";

// What the shell knows of the program itself.
export const appVersion = () => invoke<string>("plugin:app|version");
