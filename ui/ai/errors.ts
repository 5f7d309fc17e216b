// The AI module's error: its message is a Korean sentence meant for the user.
export class AiError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "AiError";
  }
}

/** Removes a secret from a text that may reach the screen or a log. */
export function withoutSecret(text: string, secret: string | null | undefined): string {
  if (!secret || secret.length < 4) return text;
  return text.split(secret).join("••••");
}
