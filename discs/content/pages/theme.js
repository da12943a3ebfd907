// The look of the slide show: HTML snippets in which each %s takes one value, in order. The
// values are put in by common.js, escaped for HTML there.
var themeTitleBar = '<div class="titlebar"><img src="masthead.jpg" alt=""><h1>%s</h1></div>' +
    '<div class="subtitle">%s</div>';
var themeHomeLink = '<a class="homelink" href="%s" target="_top"><img src="home-button.gif" alt="Home"></a>';
var themeThumbLink = 'page.htm?%s,%s';
var themePreviousButton = '<a href="%s"><img src="previous-button.gif" alt="Previous"></a>';
var themeNextButton = '<a href="%s"><img src="next-button.gif" alt="Next"></a>';
var themePlayButton = '<a href="%s"><img src="play-button.gif" alt="Play"></a>';
var themeStopButton = '<a href="%s"><img src="stop-button.gif" alt="Stop"></a>';
