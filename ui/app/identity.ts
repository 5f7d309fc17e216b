// The application's identity as the page shows it.
export const appTitle = "브렐로마시";
export const appVersion = "1.0.0";
