// The application's identity as the page shows it.
export const appTitle = "브렐로마시";
// The version comes from package.json, which the back end's build reads too.
export { version as appVersion } from "../../package.json";
