// The AI module's public face, loaded on first use by the features that ask the AI.
export { AiError } from "./errors";
export { askAi, splitImages, type AskOptions, type ChatMessage } from "./askAi";
export { runBackendStream } from "./backendStream";
export {
  generateMap,
  restructureMap,
  expandNode,
  nodeAction,
  chat,
  testProvider,
  cleanOutline,
} from "./operations";
export { MODELS, DEFAULT_MODEL } from "./providers";
