// The red bar under the ribbon that holds the last error until the user closes it.
import { ErrorLine } from "./MessageLines";
import { useToasts } from "./toast";

export function ErrorBar() {
  const { error } = useToasts();
  return error ? <ErrorLine className="error-bar" error={error} /> : null;
}
