// Node before version 21 has no navigator, whose languages Qt reads for the system's locale, as
// a browser gives them; node runs the unit suites as the browser build (cmake/Web.cmake).
if (typeof navigator === "undefined")
  globalThis.navigator = { language: "en-US", languages: ["en-US"] };
