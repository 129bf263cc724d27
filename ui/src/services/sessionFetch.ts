import type { AnswerText } from "../answerText";
import { invokeText } from "../bridge";
import type { CommandResult, SessionSnapshot } from "../generated/commands";
import { createSessionTextReader } from "../store/sessionText";

// `getSessionSnapshot` read from the answer's text, parsing only the parts that changed since the
// answer before (store/sessionText.ts). Answers as the generated command does: a refusal is the
// error result; a failure of the connection, or an answer that is no JSON, throws.
export function createSessionFetch(
  fetchText: () => Promise<string | AnswerText> = () => invokeText("get_session_snapshot"),
): () => Promise<CommandResult<SessionSnapshot, string>> {
  const read = createSessionTextReader();
  return async () => {
    let text: string | AnswerText;
    try {
      text = await fetchText();
    } catch (error) {
      if (error instanceof Error) throw error;
      return { status: "error", error: error as string };
    }
    return { status: "ok", data: await read(text) };
  };
}
