// The product's web site, whose help, feedback and privacy pages open in the system browser.
export const PRODUCT_SITE = "https://tavum.app";
