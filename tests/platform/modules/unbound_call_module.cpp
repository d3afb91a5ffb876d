// A module with a call no loaded module answers: ZarventoTestNowhere is
// defined nowhere. It loads only where calls are bound at their first call,
// and works as long as that call is never made.
extern "C" int ZarventoTestNowhere();

extern "C" int ZarventoTestAnswer() { return 42; }

extern "C" int ZarventoTestCallNowhere() { return ZarventoTestNowhere(); }
